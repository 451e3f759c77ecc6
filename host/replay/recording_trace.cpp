#include "host/replay/recording_trace.h"

#include <algorithm>

namespace host {

std::optional<CallAction> callAction(const rec::Event& e) {
    using rec::Export;
    static constexpr Call kCalls[] = {
        Call::load,        Call::dispose,         Call::load /*unused*/, Call::setVehicleSpec,
        Call::initialize,  Call::load /*unused*/, Call::setPower,        Call::setBrake,
        Call::setReverser, Call::keyDown,         Call::keyUp,           Call::hornBlow,
        Call::doorOpen,    Call::doorClose,       Call::setSignal,       Call::setBeaconData};
    const auto x = static_cast<Export>(e.tag);
    if (e.tag >= rec::kExportTags || x == Export::GetPluginVersion || x == Export::Elapse)
        return std::nullopt;
    CallAction c{kCalls[e.tag], 0, 0, ""};
    if (x == Export::SetBeaconData) {
        c.a = e.args[0];
        c.b = e.args[3];
    } else if (rec::argumentCount(x) == 1) {
        c.a = e.args[0];
    }
    return c;
}

std::string recordedCallText(const rec::Event& e) {
    const auto x = static_cast<rec::Export>(e.tag);
    std::string text = rec::exportName(x);
    text += "(";
    for (int i = 0; i < rec::argumentCount(x); ++i)
        text += (i ? ", " : "") + std::to_string(e.args[i]);
    text += ")";
    if (x == rec::Export::GetPluginVersion)
        text = "GetPluginVersion() = " + std::to_string(e.args[0]);
    return text;
}

Array keyArray(std::uint32_t key) { return (key & 1) ? Array::sound : Array::panel; }
int keySlot(std::uint32_t key) { return static_cast<int>(key >> 1); }

void TraceBuilder::call(const rec::Event& e, std::int32_t time) {
    const std::optional<CallAction> c = callAction(e);
    if (c) trace_.calls.push_back({0, trace_.frames.size(), time, *c});
}

void TraceBuilder::frame(std::int32_t time, float speed, const Handles& handles,
                         std::vector<SlotChange> changes) {
    const std::size_t index = trace_.frames.size();
    for (const SlotChange& c : changes) {
        auto& history = c.array == Array::panel ? trace_.panelHistory : trace_.soundHistory;
        if (c.slot >= 0 && static_cast<std::size_t>(c.slot) < history.size())
            history[static_cast<std::size_t>(c.slot)].emplace_back(index, c.after);
    }
    trace_.frames.push_back({0, time, speed, handles, std::move(changes)});
}

Trace recordingTrace(const rec::Recording& r, std::size_t firstEvent, std::size_t lastEvent) {
    Trace trace;
    trace.pluginFile = r.header.pluginName;
    TraceBuilder builder(trace);
    std::vector<std::int32_t> values(2 * (std::max(r.header.panelSlots, r.header.soundSlots) + 1u),
                                     0);
    std::int32_t time = 0;
    for (std::size_t i = 0; i < r.events.size() && i <= lastEvent; ++i) {
        const rec::Event& e = r.events[i];
        if (e.tag == rec::kTagGap) continue;
        if (e.tag != rec::kTagElapseIndex) {
            if (i >= firstEvent) builder.call(e, time);
            continue;
        }
        const rec::Frame& f = r.frames[e.frame];
        time = f.state.time;
        for (std::uint32_t k = 0; k < f.hostCount; ++k) {
            const rec::SlotChange& c = r.changes[f.hostFirst + k];
            values[c.key] = c.value;
        }
        std::vector<SlotChange> changes;
        for (std::uint32_t k = 0; k < f.changeCount; ++k) {
            const rec::SlotChange& c = r.changes[f.changeFirst + k];
            changes.push_back({keyArray(c.key), keySlot(c.key), values[c.key], c.value});
            values[c.key] = c.value;
        }
        if (i >= firstEvent) builder.frame(time, f.state.speed, f.handles, std::move(changes));
    }
    return trace;
}

}  // namespace host
