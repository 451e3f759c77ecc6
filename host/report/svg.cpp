// The picture's page: the lanes stacked in their order, each lane's frame,
// the time axis, the legend and the patterns. The picture is built from the
// same trace the table prints; each colour means one thing (the legend).
#include "host/report/svg.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host {
namespace svg {

// Writes into s_, which write() puts out after the page's head. The labels end at x = 140 and grow
// leftwards into the margin. With a note the name moves up to make room: in a lane at 88 of height
// 110 the middle is 143, so a lone name has its baseline at 147, but with a note it sits at 141
// and the note at 155.
void Picture::laneFrame(double top, double height, const std::string& name,
                        const std::string& note) {
    s_ << "<rect x=\"" << kLeft << "\" y=\"" << num(top) << "\" width=\"" << (kRight - kLeft)
       << "\" height=\"" << num(height) << "\" fill=\"#f7f8fa\" stroke=\"#d9dde3\"/>\n";
    s_ << "<text x=\"" << kLeft - 10 << "\" y=\"" << num(top + height / 2 + (note.empty() ? 4 : -2))
       << "\" text-anchor=\"end\" font-size=\"13\" font-weight=\"bold\" fill=\"#1f2937\">"
       << escaped(name) << "</text>\n";
    if (!note.empty()) {
        s_ << "<text x=\"" << kLeft - 10 << "\" y=\"" << num(top + height / 2 + 12)
           << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#6b7280\">" << escaped(note)
           << "</text>\n";
    }
}

void Picture::axis(double top, double bottom) {
    // A tick every 1, 2, 5, 10, 20, ... seconds, about ten of them.
    const double seconds = span_ / 1000.0;
    // Takes the first step that leaves at most 12 intervals: 95 s gives 19 at a step of 5 but 9.5
    // at 10, so 10 it is. Beyond 7200 s no step passes the test and the last one, 600, stays. The
    // first tick is the start rounded up to a multiple of the step: a start at 12.3 s with a step
    // of 5 gives 15 s.
    double tick = 1;
    for (const double t : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
        tick = t;
        if (seconds / t <= 12) break;
    }
    // Ticks of a picture: half a millisecond spare for the sum's rounding.
    for (double s = std::ceil(start_ / 1000.0 / tick) * tick; s * 1000 <= start_ + span_ + 0.5;
         s += tick) {  // NOLINT(cert-flp30-c)
        const double xx = x(static_cast<std::int32_t>(std::lround(s * 1000)));
        s_ << "<line x1=\"" << num(xx) << "\" x2=\"" << num(xx) << "\" y1=\"" << num(top)
           << "\" y2=\"" << num(bottom) << "\" stroke=\"#9ca3af\" stroke-opacity=\"0.35\"/>\n";
        s_ << "<text x=\"" << num(xx) << "\" y=\"" << num(bottom + 14)
           << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"" << colour::kText << "\">"
           << messages::trf("%d s", static_cast<long>(s)) << "</text>\n";
    }
}

// Every colour of the picture with its one meaning.
void Picture::legend(std::ostream& out, double y) const {
    struct Entry {
        // A box needs a fill and may have a stroke; the line kinds use the stroke alone, which
        // therefore must not be null for them.
        const char* fill;
        const char* stroke;
        const char* text;
        enum { box, line, dashed, dotted } kind;
    };
    // The texts are only marked for translation here; tr() below translates each one as it is
    // drawn, so its width is measured in the language shown.
    const Entry entries[] = {
        {colour::kLeft, nullptr, messages::N_("left"), Entry::box},
        {colour::kRight, nullptr, messages::N_("right"), Entry::box},
        {colour::kDoorsFill, colour::kDoors, messages::N_("doors open"), Entry::box},
        {colour::kClosingFill, colour::kClosing, messages::N_("closing"), Entry::box},
        {"url(#held)", colour::kClosing, messages::N_("re-open held"), Entry::box},
        {"url(#interlock)", nullptr, messages::N_("interlock"), Entry::box},
        {colour::kHostOpen, nullptr, messages::N_("host doors open"), Entry::box},
        {colour::kLamp, nullptr, messages::N_("lamp lit"), Entry::box},
        {nullptr, colour::kBeacon, messages::N_("beacon"), Entry::dotted},
        {nullptr, colour::kPower, messages::N_("power given, press acted"), Entry::line},
        {nullptr, colour::kBrake, messages::N_("brake"), Entry::dotted},
        {nullptr, colour::kNeutral, messages::N_("notch, press ignored, cue of no side"),
         Entry::dashed},
        {colour::kMet, nullptr, messages::N_("met"), Entry::box},
        {colour::kFailed, nullptr, messages::N_("not met"), Entry::box},
        {colour::kUnchecked, nullptr, messages::N_("not checked"), Entry::box},
    };
    // "Not checked" only where the picture has such an expectation.
    const bool unchecked = std::any_of(trace_.checks.begin(), trace_.checks.end(),
                                       [](const CheckedExpectation& c) { return !c.checked; });
    double xx = kLeft;
    out << "<g font-size=\"10\" fill=\"" << colour::kText << "\">";
    for (const Entry& e : entries) {
        // Compares pointers, not characters, so the entry above has to use the constant itself and
        // not a literal with the same colour.
        if (e.fill == colour::kUnchecked && !unchecked) continue;
        // The width of the sample, 11 for a box or 14 for a line, plus a gap of 3 before the text.
        const double w = e.kind == Entry::box ? 14 : 17;
        const std::string text = messages::tr(e.text);
        // An entry that would pass the right edge starts a new row 14 lower. From the first
        // baseline at 60 the second row is at 74; a third would be at 88, where write() starts the
        // speed lane.
        if (xx + w + textWidth(text, 10) > kRight) {
            xx = kLeft;
            y += 14;
        }
        if (e.kind == Entry::box) {
            out << "<rect x=\"" << num(xx) << "\" y=\"" << num(y - 9)
                << "\" width=\"11\" height=\"11\" fill=\"" << e.fill << "\""
                << (e.stroke ? std::string(" stroke=\"") + e.stroke + "\"" : "") << "/>";
        } else {
            out << "<line x1=\"" << num(xx) << "\" x2=\"" << num(xx + 14) << "\" y1=\""
                << num(y - 4) << "\" y2=\"" << num(y - 4) << "\" stroke=\"" << e.stroke
                << "\" stroke-width=\"2\""
                << (e.kind == Entry::dashed   ? " stroke-dasharray=\"4 2\""
                    : e.kind == Entry::dotted ? " stroke-dasharray=\"1.5 2\""
                                              : "")
                << "/>";
        }
        out << "<text x=\"" << num(xx + w) << "\" y=\"" << num(y) << "\">" << escaped(text)
            << "</text>";
        xx += w + textWidth(text, 10) + 12;
    }
    out << "</g>\n";
}

// The lanes are drawn first, into s_, because the page's height is known only once the lanes of
// variable height have been laid out; the head then goes straight to `out`, and s_ follows. Call
// it once per Picture, since s_ keeps what was drawn, and only with at least one frame, since the
// subtitle reads the first and the last.
void Picture::write(std::ostream& out) {
    double y = 88;
    const double top = y;
    speedLane(y, 110);
    // Each fixed lane advances y by its height plus a gap of 8, so a changed height must be
    // changed in both places. The fixed lanes end with y at 466, where the variable ones begin.
    y += 118;
    handlesLane(y, 60);
    y += 68;
    sideLane(y, 30);
    y += 38;
    doorsLane(y, 56);
    y += 64;
    closingLane(y, 46);
    y += 54;
    hostLane(y, 28);
    y += 36;
    const std::vector<int> lamps = lampRows();
    // Without lamp rows the lane takes no space, not even its gap; the expectations below are
    // treated alike.
    if (!lamps.empty()) y += lampLane(y, lamps) + 8;
    y += soundLane(y) + 8;
    y += keyLane(y) + 8;
    if (!trace_.checks.empty()) y += expectationLane(y) + 8;
    // Takes back the gap after the last lane, so that the tick lines end at its lower edge.
    y -= 8;
    // Comes after the lanes because SVG paints in document order: the faint tick lines lie over
    // them. The 50 added below holds the tick labels, 14 under the lanes.
    axis(top, y);
    const double height = y + 50;

    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << kWidth << " " << num(height) << "\" " << kFont
        << ">\n";
    // Shapes refer to these by id, as the legend does with url(#held) and url(#interlock), so an
    // id must be renamed in both places. Tiles measured in user space keep the stripes equally
    // wide whatever the size of the shape they fill.
    out << "<defs>\n"
           "<pattern id=\"interlock\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" fill=\""
        << colour::kInterlockFill << "\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\""
        << colour::kInterlock
        << "\" stroke-width=\"3\" stroke-opacity=\"0.6\"/></pattern>\n"
           "<pattern id=\"held\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(-45)\"><rect width=\"6\" height=\"6\" fill=\"white\"/>"
           "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\""
        << colour::kClosingFill
        << "\" stroke-width=\"3\"/></pattern>\n"
           "<pattern id=\"unknown\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#f3f4f6\"/>"
           "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#d1d5db\" "
           "stroke-width=\"2\"/></pattern>\n"
           "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" "
           "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\""
        << colour::kNeutral << "\"/></marker>\n</defs>\n";
    // Has to precede everything visible, or it would cover it.
    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const std::string title = trace_.title.empty() ? trace_.scenarioFile : trace_.title;
    out << "<text x=\"" << kLeft
        << "\" y=\"26\" font-size=\"18\" font-weight=\"bold\" fill=\"#111827\">" << escaped(title)
        << "</text>\n";
    // The names are escaped before they are put into the translated format, which itself goes out
    // unescaped and so must be valid XML text in every language.
    out << "<text x=\"" << kLeft << "\" y=\"44\" font-size=\"12\" fill=\"#4b5563\">"
        << messages::trf("%s on %s \xC2\xB7 %d frames, %s s", escaped(trace_.scenarioFile),
                         escaped(trace_.pluginFile), trace_.frames.size(),
                         secondsText(trace_.frames.back().time - trace_.frames.front().time))
        << "</text>\n";
    legend(out, 60);
    out << s_.str() << "</svg>\n";
}

}  // namespace svg

void writeSvg(std::ostream& out, const Trace& trace, const SvgOptions& options) {
    // Returns a small picture of its own, since write() would take front() and back() of an empty
    // list.
    if (trace.frames.empty()) {
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"40\"><text "
               "x=\"10\" y=\"25\">"
            << messages::tr("no frames") << "</text></svg>\n";
        return;
    }
    svg::Picture(trace, options).write(out);
}

}  // namespace host
