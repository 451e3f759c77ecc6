// What a scenario run saw: every frame the plugin computed, every call the
// host made, and each slot's history, so that expectations, the printed
// timeline and the picture all read the same record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "abi/records.h"
#include "host/model/scenario.h"
#include "host/model/slots.h"

namespace host {

struct SlotChange {
    Array array;
    int slot;
    std::int32_t before;
    std::int32_t after;
};

struct TraceFrame {
    int line;
    std::int32_t time;
    float speed;
    Handles handles;
    std::vector<SlotChange> changes;
};

struct TraceCall {
    int line = 0;                 // 0 for calls the host makes by itself
    std::size_t beforeFrame = 0;  // index of the frame that follows the call
    std::int32_t time = 0;
    CallAction call;
};

// An expectation of the scenario with its verdict, for the picture.
struct CheckedExpectation {
    int line;
    std::string text;
    std::size_t first;  // the frames it looked at, inclusive
    std::size_t last;
    bool met;
    bool checked = true;  // false: on a meaning the settings write nowhere
};

struct Trace {
    std::string title;
    std::string scenarioFile;
    std::string pluginFile;
    bool window = false;  // a part of a longer run, from a frame after its first
    // Where the plugin's settings file had it write each meaning: the names
    // every report gives the slots.
    SlotMap slots = kDefaultSlots;
    std::vector<TraceFrame> frames;
    std::vector<TraceCall> calls;
    std::vector<CheckedExpectation> checks;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kPanelSize> panelHistory;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kSoundSize> soundHistory;

    // The slot's value after frame `frame` (0 before the plugin wrote it).
    std::int32_t valueAt(Array array, int slot, std::size_t frame) const;
};

}  // namespace host
