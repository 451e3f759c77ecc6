// The lane of the scenario's expectations: where each looked, met or not.
#include <algorithm>
#include <string>
#include <vector>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host::svg {

namespace {

constexpr int kExpectationRows = 12;

}  // namespace

// Each expectation where it looked: a tick at a checked frame, a bar over a
// checked window; green when met, red when not, with the scenario line.
double Picture::expectationLane(double top) {
    const auto& f = trace_.frames;
    struct Mark {
        double x0, x1;
        const CheckedExpectation* check;
        int row;
        std::string label;
        bool flip;  // the label ends at the mark, near the right edge
    };
    std::vector<Mark> marks;
    Rows rows;
    for (const CheckedExpectation& c : trace_.checks) {
        if (c.first >= f.size() || c.last >= f.size()) continue;
        const double x0 = x(f[c.first].time);
        const double x1 = std::max(x0 + 2, x(f[c.last].time));
        // Its text where there is room; a met one gives way to its line
        // number where there is not (the mark's title keeps the text).
        const std::string full =
            c.met || !c.checked
                ? (c.checked ? messages::trf("%d: %s", c.line, c.text)
                             : messages::trf("%d: %s (not checked)", c.line, c.text))
                : messages::trf("line %d: %s", c.line, c.text);
        const bool flip = x1 + textWidth(full, 9) + 6 > kWidth;
        const double flippedStart = x0 - textWidth(full, 9) - 8;
        int r = !flip ? rows.within(x0 - 3, x1 + textWidth(full, 9) + 6, kExpectationRows)
                : flippedStart >= kLeft ? rows.within(flippedStart, x1 + 3, kExpectationRows)
                                        : -1;
        std::string label = full;
        bool flipped = flip;
        if (r < 0) {
            if (c.met || !c.checked) label = std::to_string(c.line);
            const double w = textWidth(label, 9);
            flipped = x1 + w + 6 > kWidth;
            // A scenario with very many checks folds them into the first rows
            // again rather than growing the picture without end.
            r = (flipped ? rows.place(x0 - w - 8, x1 + 3) : rows.place(x0 - 3, x1 + w + 6)) %
                kExpectationRows;
        }
        marks.push_back({x0, x1, &c, r, label, flipped});
    }
    const double row = 12;
    const double height =
        8 + row * static_cast<double>(std::clamp<std::size_t>(rows.count(), 1, kExpectationRows));
    std::size_t failed = 0;
    std::size_t unchecked = 0;
    for (const CheckedExpectation& c : trace_.checks) {
        unchecked += c.checked ? 0 : 1;
        failed += c.checked && !c.met ? 1 : 0;
    }
    const std::size_t met = trace_.checks.size() - failed - unchecked;
    laneFrame(top, height, messages::tr("Expected"),
              unchecked > 0
                  ? messages::trf("%d met, %d not, %d not checked", met, failed, unchecked)
                  : messages::trf("%d met, %d not", met, failed));
    for (const Mark& m : marks) {
        const double yy = top + 4 + row * m.row;
        const char* c = !m.check->checked ? colour::kUnchecked
                        : m.check->met    ? colour::kMet
                                          : colour::kFailed;
        const std::string title =
            "<title>" +
            (!m.check->checked ? messages::trf("line %d: %s (not checked: written nowhere)",
                                               m.check->line, escaped(m.check->text))
             : m.check->met
                 ? messages::trf("line %d: %s (met)", m.check->line, escaped(m.check->text))
                 : messages::trf("line %d: %s (not met)", m.check->line, escaped(m.check->text))) +
            "</title>";
        if (m.check->first == m.check->last) {
            s_ << "<path d=\"M" << num(m.x0) << "," << num(yy)
               << " l3.5,4.5 l-3.5,4.5 l-3.5,-4.5 z\" fill=\"" << c << "\">" << title
               << "</path>\n";
        } else {
            s_ << "<rect x=\"" << num(m.x0) << "\" y=\"" << num(yy + 2) << "\" width=\""
               << num(m.x1 - m.x0) << "\" height=\"5\" rx=\"2\" fill=\"" << c << "\">" << title
               << "</rect>\n";
        }
        s_ << "<text x=\"" << num(m.flip ? m.x0 - 5 : m.x1 + 4) << "\" y=\"" << num(yy + 8) << "\""
           << (m.flip ? " text-anchor=\"end\"" : "") << " font-size=\"9\" fill=\"" << c << "\""
           << (m.check->met || !m.check->checked ? "" : " font-weight=\"bold\"") << ">"
           << escaped(m.label) << "</text>\n";
    }
    return height;
}

}  // namespace host::svg
