// The lanes of the train's motion: its speed with the beacons passed, and the
// power and brake handles with the stretches the interlock cut traction.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host::svg {

// Draws the speed as a filled curve without its sign, so running backwards also rises from the
// baseline. The trace must have at least one frame, because the fill reads the first and the last
// one unchecked.
void Picture::speedLane(double top, double height) {
    const auto& f = trace_.frames;
    double topSpeed = 10;
    for (const TraceFrame& fr : f)
        topSpeed = std::max(topSpeed, std::abs(static_cast<double>(fr.speed)));
    // Rounded up to a whole ten: 83.2 gives 90, and 90 stays 90. The floor of 10 above keeps the
    // division in y() valid for a train that stands throughout, and keeps the 5 km/h line inside
    // the plot.
    topSpeed = std::ceil(topSpeed / 10) * 10;
    laneFrame(top, height, messages::tr("Speed"), messages::tr("km/h, beacons"));
    // The upper rows carry the beacons' labels.
    const double bottom = top + height - 4;
    // Leaves the curve's highest point at top + 28, just under the three label rows at top + 9, 17
    // and 25.
    const double plot = height - 32;
    auto y = [&](double v) { return bottom - plot * v / topSpeed; };
    // The scale: a line at 0, half and the top, figured at the right edge.
    for (const double v : {0.0, topSpeed / 2, topSpeed}) {
        s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(v))
           << "\" y2=\"" << num(y(v)) << "\" stroke=\"#e5e7eb\"/>\n";
        // The cast to a whole number loses nothing, as half of a multiple of ten is whole too: 50
        // gives 25.
        s_ << "<text x=\"" << kRight + 3 << "\" y=\"" << num(y(v) + 3)
           << "\" font-size=\"9\" fill=\"#6b7280\">" << static_cast<long>(v) << "</text>\n";
    }
    std::string points;
    double lastV = -1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double v = std::abs(static_cast<double>(f[i].speed));
        // Drops the frames inside a flat run, which add nothing to the line. For speeds 0, 0, 0, 5
        // the second frame goes; the third stays, or the rise would seem to start too early. The
        // test for the last frame must come before the look at f[i + 1], which would otherwise
        // read past the end.
        const bool keep = i == 0 || i + 1 == f.size() || v != lastV ||
                          std::abs(static_cast<double>(f[i + 1].speed)) != v;
        if (keep) points += num(x(f[i].time)) + "," + num(y(v)) + " ";
        lastV = v;
    }
    // The two added points on the baseline close the shape straight down at both ends. It is drawn
    // before the curve so that the stroke stays on top.
    s_ << "<polygon points=\"" << num(x(f.front().time)) << "," << num(y(0)) << " " << points
       << num(x(f.back().time)) << "," << num(y(0)) << "\" fill=\"" << colour::kSpeedFill
       << "\"/>\n";
    s_ << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << colour::kSpeed
       << "\" stroke-width=\"2\"/>\n";
    // The 5 km/h line that separates standing from moving.
    s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(5)) << "\" y2=\""
       << num(y(5)) << "\" stroke=\"#6b7280\" stroke-dasharray=\"4 3\"/>\n";
    s_ << "<text x=\"" << kRight - 4 << "\" y=\"" << num(y(5) - 3)
       << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#4b5563\">"
       << messages::tr("5 km/h: moving above") << "</text>\n";
    // Beacons: a tick with the type and the value, in rows where they crowd.
    Rows rows;
    for (const TraceCall& c : trace_.calls) {
        if (c.call.call != CallId::SetBeaconData) continue;
        const double xx = x(c.time);
        const std::string label = std::to_string(c.call.a) + ": " + std::to_string(c.call.b);
        const int row = rows.place(xx, xx + textWidth(label, 9) + 8);
        // Crowded labels wrap round the three rows: row 3 is drawn at the height of row 0 again,
        // instead of running down into the curve.
        const double yy = top + 9 + 8 * (row % 3);
        s_ << "<line x1=\"" << num(xx) << "\" x2=\"" << num(xx) << "\" y1=\"" << num(top + 1)
           << "\" y2=\"" << num(bottom) << "\" stroke=\"" << colour::kBeacon
           << "\" stroke-width=\"1.5\" stroke-dasharray=\"1 2\"/>\n";
        s_ << "<path d=\"M" << num(xx - 3) << "," << num(top + 1) << " l6,0 l-3,5 z\" fill=\""
           << colour::kBeacon << "\"/>\n";
        s_ << "<text x=\"" << num(xx + 4) << "\" y=\"" << num(yy) << "\" font-size=\"9\" fill=\""
           << colour::kBeacon << "\">" << escaped(label) << "</text>\n";
    }
}

// Compares the notch the driver set with the power and brake of each frame, all three on one
// scale. The shaded stretches are drawn first so that the lines stay readable over them.
void Picture::handlesLane(double top, double height) {
    const auto& f = trace_.frames;
    // The driver's notch, as the host last set it before each frame.
    std::vector<int> notch(f.size()), given(f.size()), brake(f.size());
    // Until the first SetPower call the notch counts as 0. The calls must be in order of
    // beforeFrame, since the cursor does not go back.
    std::int32_t current = 0;
    std::size_t c = 0;
    int most = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (; c < trace_.calls.size() && trace_.calls[c].beforeFrame <= i; ++c) {
            if (trace_.calls[c].call.call == CallId::SetPower) current = trace_.calls[c].call.a;
        }
        notch[i] = current;
        given[i] = f[i].handles.power;
        brake[i] = f[i].handles.brake;
        // One maximum for all three, so their heights compare directly: with brake 8 as the
        // highest, power 4 lies halfway up. Starting at 1 keeps y() from dividing by zero.
        most = std::max({most, notch[i], given[i], brake[i]});
    }
    laneFrame(top, height, messages::tr("Handles"), messages::tr("power, notch, brake"));
    auto y = [&](double v) { return top + height - 4 - (height - 10) * v / most; };
    // Where the driver asks for power and the plugin gives less: the interlock.
    bool labelled = false;
    for (std::size_t i = 0; i < f.size();) {
        if (notch[i] <= given[i]) {
            ++i;
            continue;
        }
        // Here j is the last frame of the stretch, included. For notch 4, 4, 4, 0 and given 4, 0,
        // 0, 0 the stretch is frames 1 to 2, and the search goes on at frame 3.
        std::size_t j = i;
        while (j + 1 < f.size() && notch[j + 1] > given[j + 1]) ++j;
        const double x0 = x(f[i].time);
        const double x1 = xEnd(j);
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 1) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 2)
           << "\" fill=\"url(#interlock)\"/>\n";
        // Names the first stretch wide enough for the 150 wide plate behind the text; later ones
        // are told by their shading.
        if (!labelled && x1 - x0 > 160) {
            const double mid = (x0 + x1) / 2;
            s_ << "<rect x=\"" << num(mid - 75) << "\" y=\"" << num(top + height / 2 - 10)
               << "\" width=\"150\" height=\"18\" rx=\"4\" fill=\"white\" fill-opacity=\"0.9\"/>\n";
            s_ << "<text x=\"" << num(mid) << "\" y=\"" << num(top + height / 2 + 3)
               << "\" text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" fill=\""
               << colour::kInterlock << "\">" << messages::tr("interlock: traction cut")
               << "</text>\n";
            labelled = true;
        }
        i = j + 1;
    }
    // Gives two points at the same height for each stretch of equal values. The line is thus flat
    // while a handle rests and jumps at a change, rather than sloping between frames.
    auto steps = [&](const std::vector<int>& v) {
        std::string p;
        for (const Span& sp : spans(v)) {
            p += num(x(f[sp.first].time)) + "," + num(y(sp.value)) + " " + num(xEnd(sp.last)) +
                 "," + num(y(sp.value)) + " ";
        }
        return p;
    };
    s_ << "<polyline points=\"" << steps(brake) << "\" fill=\"none\" stroke=\"" << colour::kBrake
       << "\" stroke-width=\"1.5\" stroke-dasharray=\"1.5 2\"/>\n";
    s_ << "<polyline points=\"" << steps(notch) << "\" fill=\"none\" stroke=\"" << colour::kNeutral
       << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>\n";
    // Drawn last, so where the plugin passes the notch on unchanged this solid line covers the
    // dashed one, and the dashes show where the two differ.
    s_ << "<polyline points=\"" << steps(given) << "\" fill=\"none\" stroke=\"" << colour::kPower
       << "\" stroke-width=\"2\"/>\n";
    for (const int k : {0, most}) {
        s_ << "<text x=\"" << kRight + 3 << "\" y=\"" << num(y(k) + 3)
           << "\" font-size=\"9\" fill=\"#6b7280\">" << k << "</text>\n";
    }
}

}  // namespace host::svg
