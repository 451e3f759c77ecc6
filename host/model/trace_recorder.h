// A run recorded as it goes: each call, and each frame with the slots it
// changed, over the host's own panel and sound arrays. The runner and the
// desk cab both record through it, so their traces are made one way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "abi/records.h"
#include "host/model/scenario.h"
#include "host/model/slots.h"
#include "host/model/trace.h"

namespace host {

class TraceRecorder {
public:
    explicit TraceRecorder(Trace& trace) : trace_(trace) {}

    // The arrays a frame hands to the plugin.
    std::int32_t* panel() { return panel_.data(); }
    std::int32_t* sound() { return sound_.data(); }

    // A call made before the next frame.
    void call(int line, std::int32_t time, CallAction c);
    // The frame the plugin has just computed into panel() and sound().
    void frame(int line, std::int32_t time, float speed, const Handles& handles);
    // Takes out the first `drop` frames and the calls before them and gives
    // them back as a trace of their own. Every frame number after them moves
    // down, and each slot keeps its value at the new first frame, so that
    // what is left reads as the same drive from a later frame on.
    Trace dropFront(std::size_t drop);

private:
    Trace& trace_;
    std::array<std::int32_t, kPanelSize> panel_{};
    std::array<std::int32_t, kSoundSize> sound_{};
    std::array<std::int32_t, kPanelSize> panelBefore_{};
    std::array<std::int32_t, kSoundSize> soundBefore_{};
    std::vector<SlotChange> changes_;  // the frame's, reused
};

}  // namespace host
