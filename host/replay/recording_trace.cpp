/*
 * Turns recorded events into the host's own terms: a call becomes a scenario action or a line of
 * text, a packed key an array and a slot, a stretch of events a Trace. recordingTrace walks the
 * source in order and hands what falls in the asked range to a TraceBuilder, which appends to the
 * Trace it was given. Frames carry slot changes, not whole arrays, so the walk keeps a running
 * value for each key.
 */
#include "host/replay/recording_trace.h"

#include <algorithm>

#include "host/model/call_values.h"
#include "host/run/settings_files.h"

namespace host {

std::optional<CallAction> callAction(const rec::Event& e) {
    const auto call = static_cast<CallId>(e.tag);
    if (e.tag >= kExportCount || !scenarioCall(call)) return std::nullopt;
    return callFromWords(call, e.args);
}

std::string recordedCallText(const rec::Event& e) {
    const auto call = static_cast<CallId>(e.tag);
    std::string text(callName(call));
    text += "(";
    const int arguments = calls::shape(call).words;
    for (int i = 0; i < arguments; ++i) text += (i ? ", " : "") + std::to_string(e.args[i]);
    text += ")";
    // The answer is the word right after the arguments: args[0] for a call that takes none,
    // args[2] for one that takes two.
    if (calls::shape(call).answers) text += " = " + std::to_string(e.args[arguments]);
    return text;
}

// The low bit picks the array and the rest is the slot: key 7 is sound slot 3, key 6 is panel slot
// 3.
Array keyArray(std::uint32_t key) { return (key & 1) ? Array::sound : Array::panel; }
int keySlot(std::uint32_t key) { return static_cast<int>(key >> 1); }

void TraceBuilder::call(const rec::Event& e, std::int32_t time) {
    const std::optional<CallAction> c = callAction(e);
    // frames.size() is the index the next frame will get, so a call is filed under the frame that
    // follows it.
    if (c) trace_.calls.push_back({0, trace_.frames.size(), time, *c});
}

void TraceBuilder::frame(std::int32_t time, float speed, const Handles& handles,
                         std::span<const SlotChange> changes) {
    const std::size_t index = trace_.frames.size();
    for (const SlotChange& c : changes) {
        auto& history = c.array == Array::panel ? trace_.panelHistory : trace_.soundHistory;
        if (c.slot >= 0 && static_cast<std::size_t>(c.slot) < history.size())
            history[static_cast<std::size_t>(c.slot)].emplace_back(index, c.after);
    }
    trace_.frames.push(0, time, speed, handles, changes);
}

SlotMap recordingSlots(const rec::Recording& r) {
    // ./ATS.ini first, the plugin's own file over it, as the plugin read them.
    std::vector<std::string_view> files;
    for (const auto place :
         {rec::CapturedFile::Place::currentDir, rec::CapturedFile::Place::pluginSettings}) {
        for (const rec::CapturedFile& f : r.header.files) {
            if (f.place == place && f.present) files.push_back(f.bytes);
        }
    }
    return slotMapOf(files);
}

Trace recordingTrace(const rec::Source& source, std::size_t firstEvent, std::size_t lastEvent) {
    const rec::Recording& r = source.recording();
    Trace trace;
    trace.pluginFile = r.header.pluginName;
    trace.slots = recordingSlots(r);
    TraceBuilder builder(trace);
    // Indexed by key: with 256 as the larger slot count there are 514 entries, and the highest key
    // is 511, sound slot 255.
    std::vector<std::int32_t> values(
        2 * (std::size_t{std::max(r.header.panelSlots, r.header.soundSlots)} + 1), 0);
    std::int32_t time = 0;
    std::size_t i = 0;
    std::vector<SlotChange> changes;
    source.forEach([&](const rec::Step& step) {
        if (i > lastEvent) return false;
        const rec::Event& e = step.event;
        // Events before the range still update the time and the running values; without them the
        // first frame shown would start from wrong ones.
        const bool shown = i++ >= firstEvent;
        if (e.tag == rec::kTagGap) return true;
        if (e.tag != rec::kTagElapseIndex) {
            if (shown) builder.call(e, time);
            return true;
        }
        const rec::Frame& f = *step.frame;
        time = f.state.time;
        trace.window = trace.window || !shown;
        // The host's own changes move the running values first, so they do not show up as changes
        // of the frame.
        for (std::uint32_t k = 0; k < f.hostCount; ++k) {
            const rec::SlotChange& c = step.changes[f.hostFirst + k];
            values[c.key] = c.value;
        }
        changes.clear();
        for (std::uint32_t k = 0; k < f.changeCount; ++k) {
            const rec::SlotChange& c = step.changes[f.changeFirst + k];
            changes.push_back({keyArray(c.key), keySlot(c.key), values[c.key], c.value});
            values[c.key] = c.value;
        }
        if (shown) builder.frame(time, f.state.speed, f.handles, changes);
        return true;
    });
    return trace;
}

}  // namespace host
