// The timeline for tools: one JSON object per line.
#include <cstdio>
#include <ostream>

#include "host/model/call_values.h"
#include "host/report/json.h"
#include "host/report/trace.h"

namespace host {

// Unlike the CSV, a frame is one object holding all its shown changes in an array, and a call
// keeps its name, arguments and note in separate members.
void writeJsonl(std::ostream& out, const Trace& trace) {
    // A meaning set to -1 never shows as a change: an object of its own says so.
    for (const Unwritten& u : unwrittenMeanings(trace.slots)) {
        out << "{\"type\":\"not-written\",\"array\":\""
            << (u.array == Array::panel ? "panel" : "sound")
            << "\",\"meaning\":" << jsonString(u.info->meaning)
            << ",\"key\":" << jsonString(u.info->key) << ",\"text\":\"not written\"}\n";
    }
    std::size_t call = 0;
    // Takes calls from the shared cursor up to and including `frame`. The calls must be ordered by
    // beforeFrame, or an early one behind a later one would come out late.
    auto callsBefore = [&](std::size_t frame) {
        for (; call < trace.calls.size() && trace.calls[call].beforeFrame <= frame; ++call) {
            const TraceCall& c = trace.calls[call];
            out << "{\"type\":\"call\",\"time_ms\":" << c.time
                << ",\"call\":" << jsonString(callName(c.call.call)) << ",\"args\":[";
            const int n = callValueCount(c.call.call);
            // The count sets the array's length: 0 gives [], 1 gives [a], 2 gives [a,b].
            if (n > 0) out << c.call.a;
            if (n > 1) out << "," << c.call.b;
            out << "],\"note\":" << jsonString(c.call.note) << ",\"line\":" << c.line << "}\n";
        }
    };
    for (std::size_t i = 0; i < trace.frames.size(); ++i) {
        callsBefore(i);
        if (!shownFrame(trace, i)) continue;
        const TraceFrame& f = trace.frames[i];
        const Handles& h = f.handles;
        char speed[32];
        // Fixed at three decimals, so 5.04 is written as 5.040 whatever the stream's own precision
        // is.
        std::snprintf(speed, sizeof speed, "%.3f", static_cast<double>(f.speed));
        out << "{\"type\":\"frame\",\"time_ms\":" << f.time << ",\"speed_kmh\":" << speed
            << ",\"handles\":{\"brake\":" << h.brake << ",\"power\":" << h.power
            << ",\"reverser\":" << h.reverser << ",\"constant_speed\":" << h.constantSpeed
            << "},\"changes\":[";
        // Tracks whether a comma is due. It is cleared only after a change is written, so skipped
        // "keep" sounds leave no stray comma; a frame with no shown change gets an empty array.
        bool first = true;
        for (const SlotChange& c : f.changes) {
            if (!shownChange(c)) continue;
            const SlotInfo* info = slotInfo(c.array, c.slot, trace.slots);
            out << (first ? "" : ",") << "{\"array\":\""
                << (c.array == Array::panel ? "panel" : "sound") << "\",\"slot\":" << c.slot
                << ",\"before\":" << c.before << ",\"value\":" << c.after << ",\"meaning\":"
                << jsonString(info != nullptr ? info->meaning : "undocumented slot")
                << ",\"text\":" << jsonString(valueText(c.array, c.after)) << "}";
            first = false;
        }
        out << "],\"line\":" << f.line << "}\n";
    }
    // Flushes the calls made after the last frame, which no pass of the loop reaches.
    callsBefore(trace.frames.size());
}

}  // namespace host
