// A recording seen as a run's trace, so that replay, dump and convert print
// and draw it with the same timeline, CSV, JSONL and picture as `run`.
#pragma once

#include <cstdint>
#include <optional>

#include "host/model/scenario.h"
#include "host/report/trace.h"
#include "recording/reader.h"

namespace host {

// The call as a scenario action, or nothing for GetPluginVersion, which no
// scenario statement makes.
std::optional<CallAction> callAction(const rec::Event& event);

// "KeyDown(4)" with every argument the record holds.
std::string recordedCallText(const rec::Event& event);

// The slot a key names, in the host's words.
Array keyArray(std::uint32_t key);
int keySlot(std::uint32_t key);

// Builds a trace frame by frame, keeping each slot's history as run does.
class TraceBuilder {
public:
    explicit TraceBuilder(Trace& trace) : trace_(trace) {}
    void call(const rec::Event& event, std::int32_t time);
    // `changes`: the slots that differ after the frame, with their values
    // before and after.
    void frame(std::int32_t time, float speed, const Handles& handles,
               std::span<const SlotChange> changes);

private:
    Trace& trace_;
};

// Where the recorded plugin wrote each meaning: as its captured settings
// file says, the default mapping when none was captured.
SlotMap recordingSlots(const rec::Recording& r);

// The recording's own calls and results as a trace: frames [first, last],
// its slots named by the recording's mapping.
// `window` is set when a frame comes before firstEvent.
Trace recordingTrace(const rec::Source& source, std::size_t firstEvent, std::size_t lastEvent);

}  // namespace host
