// The timeline for spreadsheets: one row per shown change or call.
#include <ostream>

#include "host/model/call_values.h"
#include "host/report/clean_text.h"
#include "host/report/trace.h"

namespace host {
namespace {

// Quotes a field only when a comma or quote would break the row, doubling inner quotes: a "b", c
// becomes "a ""b"", c". The two-value form of callText holds a comma, so such calls come out
// quoted.
std::string csvField(const std::string& text) {
    std::string s = printable(text);
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

void writeCsv(std::ostream& out, const Trace& trace) {
    // Twelve columns: every row written below must hold eleven commas, so a column added here
    // means recounting the runs of commas in all four row shapes.
    out << "time_ms,kind,speed_kmh,brake,power,reverser,constant_speed,array,slot,value,meaning,"
           "line\n";
    // A meaning set to -1 never shows as a change: a row of its own says so.
    for (const Unwritten& u : unwrittenMeanings(trace.slots)) {
        out << ",not-written,,,,,," << (u.array == Array::panel ? "panel" : "sound") << ",,,"
            << csvField(std::string(u.info->meaning) + ": not written (" +
                        std::string(u.info->key) + "=-1)")
            << ",\n";
    }
    // The cursor is shared by every callsBefore call and only moves forward, so each call is
    // written once. This relies on trace.calls being in beforeFrame order: the loop stops at the
    // first call that belongs to a later frame.
    std::size_t call = 0;
    auto callsBefore = [&](std::size_t frame) {
        for (; call < trace.calls.size() && trace.calls[call].beforeFrame <= frame; ++call) {
            const TraceCall& c = trace.calls[call];
            // The value column holds the first argument, empty for a call without one.
            out << c.time << ",call,,,,,,,,"
                << (callValueCount(c.call.call) > 0 ? std::to_string(c.call.a) : std::string())
                << "," << csvField(callText(c.call)) << "," << c.line << "\n";
        }
    };
    for (std::size_t i = 0; i < trace.frames.size(); ++i) {
        // Runs before the shownFrame test, so calls ahead of a frame that is skipped still get
        // their rows.
        callsBefore(i);
        if (!shownFrame(trace, i)) continue;
        const TraceFrame& f = trace.frames[i];
        const Handles& h = f.handles;
        // Ends with the comma after constant_speed, so what follows starts at the array column.
        // Each change of the frame repeats this head.
        const std::string head = std::to_string(f.time) + ",frame," + std::to_string(f.speed) +
                                 "," + std::to_string(h.brake) + "," + std::to_string(h.power) +
                                 "," + std::to_string(h.reverser) + "," +
                                 std::to_string(h.constantSpeed) + ",";
        bool any = false;
        for (const SlotChange& c : f.changes) {
            if (!shownChange(c)) continue;
            any = true;
            const SlotInfo* info = slotInfo(c.array, c.slot, trace.slots);
            const std::string meaning =
                (info != nullptr ? std::string(info->meaning) : std::string("undocumented slot")) +
                ": " + valueText(c.array, c.after);
            out << head << (c.array == Array::panel ? "panel," : "sound,") << c.slot << ","
                << c.after << "," << csvField(meaning) << "," << f.line << "\n";
        }
        // Reached by the first frame or a handle move with no shown change; without this row the
        // new handle values would be lost.
        if (!any) out << head << ",,,handles," << f.line << "\n";
    }
    // Writes calls that no frame follows: with 10 frames, one whose beforeFrame is 10 is passed
    // over by the loop, which ends at 9.
    callsBefore(trace.frames.size());
}

}  // namespace host
