// The lanes of the doors: the released side, how many doors are open, the
// closings with their re-opens, and the host's own door report.
#include <algorithm>
#include <string>
#include <vector>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host::svg {

// Turns the two lamps into one value per frame, lets spans() join equal neighbours into stretches,
// and draws a bar for each stretch with a side released. The stretches hold frame indices, so side
// must keep one entry per frame, in frame order.
void Picture::sideLane(double top, double height) {
    // The slots the trace's mapping had the two lamps written at, left first.
    auto where = [&](int home) {
        // The home slot is the lamp's fixed identity, while at() gives the slot it has under this
        // trace's mapping. That can be kOff, which must be caught here or it would be printed as
        // if it were a slot number.
        const int s = at(Array::panel, home);
        return s == slotmap::kOff ? messages::tr("not written") : std::to_string(s);
    };
    laneFrame(
        top, height, messages::tr("Released side"),
        messages::trf("panel %s / %s", where(slot::kLeftReleased), where(slot::kRightReleased)));
    // Coded as -1 for left, 1 for right and 0 for neither. Left is tested first, so a frame with
    // both lamps lit counts as left.
    std::vector<int> side(trace_.frames.size());
    for (std::size_t i = 0; i < side.size(); ++i) {
        side[i] = panel(slot::kLeftReleased, i) != 0    ? -1
                  : panel(slot::kRightReleased, i) != 0 ? 1
                                                        : 0;
    }
    for (const Span& sp : spans(side)) {
        if (sp.value == 0) continue;
        const double x0 = x(trace_.frames[sp.first].time);
        const double x1 = xEnd(sp.last);
        const char* fill = sp.value < 0 ? colour::kLeft : colour::kRight;
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 4) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 8)
           << "\" rx=\"3\" fill=\"" << fill << "\"/>\n";
        if (x1 - x0 > 50) {
            // Measured from the first lit frame to the last lit one, so a stretch of a single
            // frame reads as zero however wide its bar is.
            const std::int32_t held = trace_.frames[sp.last].time - trace_.frames[sp.first].time;
            s_ << "<text x=\"" << num(x0 + 6) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"11\" font-weight=\"bold\" fill=\"white\">"
               << (sp.value < 0 ? messages::trf("LEFT released, %s", duration(held))
                                : messages::trf("RIGHT released, %s", duration(held)))
               << "</text>\n";
        }
    }
}

// Draws the count of open doors as steps that grow up from a baseline. The order of drawing
// matters: the grid goes first so that the bars cover it, and the figures go last, in the left
// margin.
void Picture::doorsLane(double top, double height) {
    const auto& f = trace_.frames;
    const std::vector<int> open = doorsOpen();
    // Starts at 1, not 0, because y() divides by it. A trace with no door open then still gets a
    // scale with one line.
    int most = 1;
    for (const int n : open) most = std::max(most, n);
    laneFrame(top, height, messages::tr("Doors open"), messages::tr("from the cues"));
    // Maps 0 to 3 above the lane's bottom and the highest count to 5 below its top. With height 40
    // and most 2, a count of 1 lies at top + 21 and a count of 2 at top + 5.
    auto y = [&](double v) { return top + height - 3 - (height - 8) * v / most; };
    for (int k = 1; k <= most; ++k) {
        s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(k))
           << "\" y2=\"" << num(y(k)) << "\" stroke=\"#e5e7eb\"/>\n";
    }
    for (const Span& sp : spans(open)) {
        if (sp.value == 0) continue;
        const double x0 = x(f[sp.first].time);
        const double x1 = xEnd(sp.last);
        // SVG measures a rectangle from its upper edge, so it starts at the count's height and
        // reaches down to y(0).
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(y(sp.value)) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(y(0) - y(sp.value))
           << "\" fill=\"" << colour::kDoorsFill << "\" stroke=\"" << colour::kDoors << "\"/>\n";
    }
    for (int k = 1; k <= most; ++k) {
        s_ << "<text x=\"" << kLeft - 4 << "\" y=\"" << num(y(k) + 4)
           << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#6b7280\">" << k << "</text>\n";
    }
}

// Draws a bar for each entry of closings(), then looks for a place for its label. The bars and the
// two label rows sit at fixed distances from top, the lower row at top + 43, so the height passed
// in has to leave room for them.
void Picture::closingLane(double top, double height) {
    const auto& f = trace_.frames;
    laneFrame(top, height, messages::tr("Closing"), messages::tr("cue to shut, re-open"));
    const std::vector<Closing> all = closings();
    const double barTop = top + 3;
    const double barHeight = 18;
    Rows below;  // two rows of labels under the bars, for bars too short to hold theirs
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Closing& c = all[k];
        const double x0 = xAt(c.first);
        const double x1 = xAt(c.end);
        const double w = std::max(1.0, x1 - x0);
        // The end may be one past the last frame, when the trace stops before the closing does.
        // The time then runs to the last frame, and the check keeps f[c.end] within range.
        const std::int32_t ms =
            (c.end < f.size() ? f[c.end].time : f.back().time) - f[c.first].time;
        std::string label;
        if (c.kind == Closing::held) {
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(barTop) << "\" width=\"" << num(w)
               << "\" height=\"" << num(barHeight) << "\" fill=\"url(#held)\" stroke=\""
               << colour::kClosing << "\" stroke-dasharray=\"3 2\"/>\n";
            label = messages::trf("re-open held %s", duration(ms));
        } else {
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(barTop) << "\" width=\"" << num(w)
               << "\" height=\"" << num(barHeight) << "\" rx=\"3\" fill=\"" << colour::kClosingFill
               << "\" stroke=\"" << colour::kClosing << "\"/>\n";
            // An ending other than these three gets no time, since the closing has no known finish
            // to measure to.
            label =
                c.ending == Closing::cut ? messages::trf("cut by re-open after %s", duration(ms))
                : c.ending == Closing::restarted ? messages::trf("restarted after %s", duration(ms))
                : c.ending == Closing::shut      ? messages::trf("closing %s", duration(ms))
                                                 : messages::tr("closing");
        }
        // Inside the bar when it fits; else after it when nothing follows too
        // soon; else under it, or nowhere: a label the next bar covers misleads.
        const double need = textWidth(label) + 10;
        // Relies on the closings being in order of time, as the space is taken up to the start of
        // the next entry. The last one has the rest of the lane. With a bar of 30, a need of 80
        // and a gap of 100, the label goes after the bar.
        const double room = k + 1 < all.size() ? xAt(all[k + 1].first) - x1 : kRight - x1;
        const double yy = barTop + barHeight / 2 + 4;
        if (w >= need) {
            s_ << "<text x=\"" << num(x0 + 5) << "\" y=\"" << num(yy)
               << "\" font-size=\"11\" fill=\"" << colour::kClosing << "\">" << escaped(label)
               << "</text>\n";
        } else if (room >= need) {
            s_ << "<text x=\"" << num(x1 + 5) << "\" y=\"" << num(yy)
               << "\" font-size=\"11\" fill=\"" << colour::kClosing << "\">" << escaped(label)
               << "</text>\n";
        } else {
            // Width is measured at size 10, the size this label is drawn in, not the default used
            // for the two places above. Rows 0 and 1 are drawn; a label that lands lower is
            // dropped and its bar stays without text.
            const int row = below.place(x0, x0 + textWidth(label, 10) + 8);
            if (row > 1) continue;
            const double ly = barTop + barHeight + 11 + 11 * row;
            // A thin line from the bar down to the label, to show which bar a label in the rows
            // below belongs to.
            s_ << "<line x1=\"" << num(x0 + 1) << "\" x2=\"" << num(x0 + 1) << "\" y1=\""
               << num(barTop + barHeight) << "\" y2=\"" << num(ly) << "\" stroke=\""
               << colour::kClosing << "\" stroke-opacity=\"0.5\"/>\n";
            s_ << "<text x=\"" << num(x0 + 4) << "\" y=\"" << num(ly)
               << "\" font-size=\"10\" fill=\"" << colour::kClosing << "\">" << escaped(label)
               << "</text>\n";
        }
    }
}

// Replays the host's door calls over the frames. Unlike the other door lanes it draws every
// stretch, including the one before the first report, so that silence is not taken for closed
// doors.
void Picture::hostLane(double top, double height) {
    const auto& f = trace_.frames;
    laneFrame(top, height, messages::tr("Host doors"), "DoorOpen / DoorClose");
    std::vector<int> state(f.size());
    int current = -1;  // no report yet
    std::size_t c = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // The cursor c only moves forward, so the calls must be in order of beforeFrame. Several
        // calls before one frame apply in turn and the last wins: a DoorClose then a DoorOpen,
        // both before frame 3, leave frame 3 open. The state then holds until another door call.
        for (; c < trace_.calls.size() && trace_.calls[c].beforeFrame <= i; ++c) {
            if (trace_.calls[c].call.call == CallId::DoorOpen) current = 0;
            if (trace_.calls[c].call.call == CallId::DoorClose) current = 1;
        }
        state[i] = current;
    }
    for (const Span& sp : spans(state)) {
        const double x0 = x(f[sp.first].time);
        const double x1 = xEnd(sp.last);
        // The fallback names a fill by its id, so the finished picture has to define one called
        // unknown.
        const std::string fill = sp.value == 0   ? colour::kHostOpen
                                 : sp.value == 1 ? colour::kHostClosed
                                                 : "url(#unknown)";
        const std::string text = sp.value == 0   ? messages::tr("open")
                                 : sp.value == 1 ? messages::tr("closed")
                                                 : messages::tr("no report");
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 5) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 10) << "\" fill=\""
           << fill << "\"/>\n";
        // A narrower bar goes without its word; the fill alone then tells the state.
        if (x1 - x0 > 45) {
            s_ << "<text x=\"" << num(x0 + 5) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"10\" fill=\"" << colour::kText << "\">" << text << "</text>\n";
        }
    }
}

}  // namespace host::svg
