/*
 * Holds the filter and wording the timeline writers share, so that they list the same frames and
 * changes. A writer tests the frame first, then each change inside it.
 */
#include "host/report/trace.h"

#include <algorithm>
#include <cstdio>

#include "host/model/call_values.h"
#include "po/messages.h"

namespace host {

bool shownChange(const SlotChange& change) {
    return change.array == Array::panel || change.after != sound::kLeave;
}

bool shownFrame(const Trace& trace, std::size_t frame) {
    // The first frame has no predecessor, so this must return before frame - 1 is read below.
    if (frame == 0) return true;
    const TraceFrame& f = trace.frames[frame];
    const Handles& a = f.handles;
    const Handles& b = trace.frames[frame - 1].handles;
    // Speed is not compared: a frame where only the speed moved is not shown.
    if (a.brake != b.brake || a.power != b.power || a.reverser != b.reverser ||
        a.constantSpeed != b.constantSpeed) {
        return true;
    }
    return std::any_of(f.changes.begin(), f.changes.end(), shownChange);
}

std::string callText(const CallAction& c, bool translatedNote) {
    std::string text(callName(c.call));
    switch (callValueCount(c.call)) {
        case 2:
            text += "(type " + std::to_string(c.a) + ", value " + std::to_string(c.b) + ")";
            break;
        case 0:
            text += "()";
            break;
        // Any count but 0 and 2 lands here and prints `a` alone.
        default:
            text += "(" + std::to_string(c.a) + ")";
    }
    // A note is the scenario's own words ("D = DoorL") or the host's, marked N_
    // where the host writes it.
    if (!c.note.empty()) text += "  " + (translatedNote ? messages::tr(c.note) : c.note);
    return text;
}

std::string secondsText(std::int32_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ms) / 1000.0);
    return buf;
}

}  // namespace host
