// The picture is built from the same trace the table prints. Door counts and
// closings are read back from the cues and lamps the plugin sent, so the
// picture shows what a cab would show, not what the plugin keeps inside.
#include "host/report/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr double kWidth = 1200;
constexpr double kLeft = 150;    // start of the plot area
constexpr double kRight = 1170;  // end of the plot area
constexpr const char* kFont = "font-family=\"DejaVu Sans, Verdana, sans-serif\"";

constexpr const char* kLeftColour = "#2f6fd0";
constexpr const char* kRightColour = "#e07b16";

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// "23.0" seconds, for durations.
std::string duration(std::int32_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", ms / 1000.0);
    return buf;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// One interval of a lane, in frame indices [first, last].
struct Span {
    std::size_t first;
    std::size_t last;
    int value;
};

std::vector<Span> spans(const std::vector<int>& v) {
    std::vector<Span> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (out.empty() || out.back().value != v[i]) out.push_back({i, i, v[i]});
        out.back().last = i;
    }
    return out;
}

struct CueStyle {
    int slot;
    const char* label;
    const char* colour;
};

constexpr CueStyle kCues[] = {
    {95, "depart", "#7b3fb5"},  {96, "stop", "#7b3fb5"},     {150, "open L", "#1b9e4b"},
    {151, "open R", "#1b9e4b"}, {152, "close L", "#d9480f"}, {153, "close R", "#d9480f"},
    {154, "shut", "#1d3d7a"},   {155, "release", "#2f6fd0"}, {156, "switch", "#6b7280"},
    {157, "mode", "#6b7280"},   {160, "delayed", "#c2185b"},
};

struct Marker {
    double x;
    std::string label;
    const char* colour;
    int row = 0;
};

class Picture {
public:
    Picture(const Trace& t, const SvgOptions& options) : trace_(t), options_(options) {
        const std::int32_t t0 = t.frames.front().time;
        const std::int32_t t1 = t.frames.back().time;
        start_ = std::min<std::int32_t>(0, t0);
        span_ = std::max<double>(1000.0, static_cast<double>(t1 - start_));
    }

    double x(std::int32_t ms) const { return kLeft + (kRight - kLeft) * (ms - start_) / span_; }
    double xEnd(std::size_t frame) const {
        // A frame's state lasts until the next frame.
        const auto& f = trace_.frames;
        return frame + 1 < f.size() ? x(f[frame + 1].time) : kRight;
    }

    void write(std::ostream& out);

private:
    void laneFrame(double top, double height, const std::string& name, const std::string& note);
    void speedLane(double top, double height);
    void powerLane(double top, double height);
    void sideLane(double top, double height);
    void doorsLane(double top, double height);
    void closingLane(double top, double height);
    void hostLane(double top, double height);
    double cueLane(double top);
    void keyLane(double top, double height);
    void axis(double top, double bottom);

    const Trace& trace_;
    SvgOptions options_;
    std::int32_t start_ = 0;
    double span_ = 1;
    std::ostringstream s_;
};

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

void Picture::speedLane(double top, double height) {
    const auto& f = trace_.frames;
    double top_speed = 10;
    for (const TraceFrame& fr : f)
        top_speed = std::max(top_speed, std::abs(static_cast<double>(fr.speed)));
    top_speed = std::ceil(top_speed / 10) * 10;
    laneFrame(top, height, "Speed", "km/h");
    auto y = [&](double v) { return top + height - 4 - (height - 8) * v / top_speed; };
    std::string points;
    double lastV = -1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double v = std::abs(static_cast<double>(f[i].speed));
        const bool keep = i == 0 || i + 1 == f.size() || v != lastV ||
                          std::abs(static_cast<double>(f[i + 1].speed)) != v;
        if (keep) points += num(x(f[i].time)) + "," + num(y(v)) + " ";
        lastV = v;
    }
    s_ << "<polygon points=\"" << num(x(f.front().time)) << "," << num(y(0)) << " " << points
       << num(x(f.back().time)) << "," << num(y(0)) << "\" fill=\"#dbe7f7\"/>\n";
    s_ << "<polyline points=\"" << points
       << "\" fill=\"none\" stroke=\"#1d4ed8\" stroke-width=\"2\"/>\n";
    // The 5 km/h line that separates standing from moving.
    s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(5)) << "\" y2=\""
       << num(y(5)) << "\" stroke=\"#6b7280\" stroke-dasharray=\"4 3\"/>\n";
    s_ << "<text x=\"" << kRight - 4 << "\" y=\"" << num(y(5) - 3)
       << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#4b5563\">5 km/h: moving above</text>\n";
}

void Picture::powerLane(double top, double height) {
    const auto& f = trace_.frames;
    // The driver's notch, as the host last set it before each frame.
    std::vector<int> notch(f.size()), given(f.size());
    std::int32_t current = 0;
    std::size_t c = 0;
    int most = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (; c < trace_.calls.size() && trace_.calls[c].beforeFrame <= i; ++c) {
            if (trace_.calls[c].call.call == Call::setPower) current = trace_.calls[c].call.a;
        }
        notch[i] = current;
        given[i] = f[i].handles.power;
        most = std::max({most, notch[i], given[i]});
    }
    laneFrame(top, height, "Power", "handle vs notch");
    auto y = [&](double v) { return top + height - 4 - (height - 10) * v / most; };
    // Where the driver asks for power and the plugin gives less: the interlock.
    bool labelled = false;
    for (std::size_t i = 0; i < f.size();) {
        if (notch[i] <= given[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < f.size() && notch[j + 1] > given[j + 1]) ++j;
        const double x0 = x(f[i].time);
        const double x1 = xEnd(j);
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 1) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 2)
           << "\" fill=\"url(#interlock)\"/>\n";
        if (!labelled && x1 - x0 > 60) {
            const double mid = (x0 + x1) / 2;
            s_ << "<rect x=\"" << num(mid - 75) << "\" y=\"" << num(top + height / 2 - 10)
               << "\" width=\"150\" height=\"18\" rx=\"4\" fill=\"white\" fill-opacity=\"0.9\"/>\n";
            s_ << "<text x=\"" << num(mid) << "\" y=\"" << num(top + height / 2 + 3)
               << "\" text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" "
                  "fill=\"#b91c1c\">"
                  "interlock: traction cut</text>\n";
            labelled = true;
        }
        i = j + 1;
    }
    auto steps = [&](const std::vector<int>& v) {
        std::string p;
        for (const Span& sp : spans(v)) {
            p += num(x(f[sp.first].time)) + "," + num(y(sp.value)) + " " + num(xEnd(sp.last)) +
                 "," + num(y(sp.value)) + " ";
        }
        return p;
    };
    s_ << "<polyline points=\"" << steps(notch)
       << "\" fill=\"none\" stroke=\"#6b7280\" stroke-width=\"1.5\" "
          "stroke-dasharray=\"5 3\"/>\n";
    s_ << "<polyline points=\"" << steps(given)
       << "\" fill=\"none\" stroke=\"#15803d\" stroke-width=\"2.5\"/>\n";
    s_ << "<text x=\"" << kLeft + 4 << "\" y=\"" << num(top + 12)
       << "\" font-size=\"10\" fill=\"#6b7280\">" << most << "</text>\n";
}

void Picture::sideLane(double top, double height) {
    laneFrame(top, height, "Released side", "panel 201 / 200");
    std::vector<int> side(trace_.frames.size());
    for (std::size_t i = 0; i < side.size(); ++i) {
        side[i] = trace_.valueAt(Array::panel, 201, i) != 0   ? -1
                  : trace_.valueAt(Array::panel, 200, i) != 0 ? 1
                                                              : 0;
    }
    for (const Span& sp : spans(side)) {
        if (sp.value == 0) continue;
        const double x0 = x(trace_.frames[sp.first].time);
        const double x1 = xEnd(sp.last);
        const char* colour = sp.value < 0 ? kLeftColour : kRightColour;
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 4) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 8)
           << "\" rx=\"3\" fill=\"" << colour << "\"/>\n";
        if (x1 - x0 > 50) {
            s_ << "<text x=\"" << num(x0 + 6) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"11\" font-weight=\"bold\" fill=\"white\">"
               << (sp.value < 0 ? "LEFT" : "RIGHT") << " released, "
               << duration(trace_.frames[sp.last].time - trace_.frames[sp.first].time)
               << " s</text>\n";
        }
    }
}

void Picture::doorsLane(double top, double height) {
    const auto& f = trace_.frames;
    std::vector<int> open(f.size());
    int n = 0;
    int most = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        auto sound = [&](int slot) { return trace_.valueAt(Array::sound, slot, i); };
        const bool openCue = sound(150) == kSoundOnce || sound(151) == kSoundOnce;
        const bool closeCue = sound(152) == kSoundOnce || sound(153) == kSoundOnce;
        const bool openStopped = sound(150) == kSoundStop || sound(151) == kSoundStop;
        const bool fresh = [&] {
            for (const SlotChange& ch : f[i].changes) {
                if (ch.array == Array::sound && ch.slot >= 150 && ch.slot <= 153) return true;
            }
            return false;
        }();
        if (fresh) {
            if (closeCue && openStopped) n = 0;  // a closing began: every door is on its way shut
            if (closeCue && !openStopped) n = std::max(0, n - 1);  // a trial closed one door
            if (openCue) ++n;  // an opening, or a re-open during a closing
        }
        if (trace_.valueAt(Array::panel, 20, i) != 0) n = 0;
        open[i] = n;
        most = std::max(most, n);
    }
    laneFrame(top, height, "Doors open", "from the cues");
    auto y = [&](double v) { return top + height - 3 - (height - 8) * v / most; };
    for (int k = 1; k <= most; ++k) {
        s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(k))
           << "\" y2=\"" << num(y(k)) << "\" stroke=\"#e5e7eb\"/>\n";
    }
    for (const Span& sp : spans(open)) {
        if (sp.value == 0) continue;
        const double x0 = x(f[sp.first].time);
        const double x1 = xEnd(sp.last);
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(y(sp.value)) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(y(0) - y(sp.value))
           << "\" fill=\"#86c99a\" stroke=\"#1b9e4b\"/>\n";
    }
    for (int k = 1; k <= most; ++k) {
        s_ << "<text x=\"" << kLeft - 4 << "\" y=\"" << num(y(k) + 4)
           << "\" text-anchor=\"end\" font-size=\"10\" "
              "fill=\"#6b7280\">"
           << k << "</text>\n";
    }
}

void Picture::closingLane(double top, double height) {
    const auto& f = trace_.frames;
    laneFrame(top, height, "Closing", "cue to shut");
    std::vector<int> closing(f.size());
    bool on = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (const SlotChange& ch : f[i].changes) {
            if (ch.array != Array::sound) continue;
            const bool start = (ch.slot == 152 || ch.slot == 153) && ch.after == kSoundOnce &&
                               (trace_.valueAt(Array::sound, 150, i) == kSoundStop ||
                                trace_.valueAt(Array::sound, 151, i) == kSoundStop);
            const bool reopen = (ch.slot == 150 || ch.slot == 151) && ch.after == kSoundOnce &&
                                (trace_.valueAt(Array::sound, 152, i) == kSoundStop ||
                                 trace_.valueAt(Array::sound, 153, i) == kSoundStop);
            if (start) on = true;
            if (reopen) on = false;
        }
        if (trace_.valueAt(Array::panel, 20, i) != 0) on = false;
        closing[i] = on ? 1 : 0;
    }
    for (const Span& sp : spans(closing)) {
        if (sp.value == 0) continue;
        const double x0 = x(f[sp.first].time);
        const double x1 = xEnd(sp.last);
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 4) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 8)
           << "\" rx=\"3\" fill=\"#f59f6b\" stroke=\"#d9480f\"/>\n";
        const std::int32_t ms =
            (sp.last + 1 < f.size() ? f[sp.last + 1].time : f[sp.last].time) - f[sp.first].time;
        const bool inside = x1 + 85 > kRight;
        s_ << "<text x=\"" << num(inside ? x1 - 5 : x1 + 5) << "\" y=\""
           << num(top + height / 2 + 4) << "\"" << (inside ? " text-anchor=\"end\"" : "")
           << " font-size=\"11\" fill=\"#9a3412\">closing " << duration(ms) << " s</text>\n";
    }
}

void Picture::hostLane(double top, double height) {
    const auto& f = trace_.frames;
    laneFrame(top, height, "Host doors", "DoorOpen / DoorClose");
    std::vector<int> state(f.size());
    int current = -1;  // no report yet
    std::size_t c = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (; c < trace_.calls.size() && trace_.calls[c].beforeFrame <= i; ++c) {
            if (trace_.calls[c].call.call == Call::doorOpen) current = 0;
            if (trace_.calls[c].call.call == Call::doorClose) current = 1;
        }
        state[i] = current;
    }
    for (const Span& sp : spans(state)) {
        const double x0 = x(f[sp.first].time);
        const double x1 = xEnd(sp.last);
        const char* fill = sp.value == 0 ? "#fcd34d" : sp.value == 1 ? "#d1d5db" : "url(#unknown)";
        const char* text = sp.value == 0 ? "open" : sp.value == 1 ? "closed" : "no report";
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 5) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 10) << "\" fill=\""
           << fill << "\"/>\n";
        if (x1 - x0 > 45) {
            s_ << "<text x=\"" << num(x0 + 5) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"10\" fill=\"#374151\">" << text << "</text>\n";
        }
    }
}

double Picture::cueLane(double top) {
    const auto& f = trace_.frames;
    std::vector<Marker> markers;
    std::int32_t lastShut = 0;
    bool haveShut = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> delays;  // shut time, delayed cue time
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (const SlotChange& ch : f[i].changes) {
            if (ch.array != Array::sound || ch.after != kSoundOnce) continue;
            for (const CueStyle& cue : kCues) {
                if (cue.slot != ch.slot) continue;
                markers.push_back({x(f[i].time), cue.label, cue.colour});
                if (cue.slot == 154) {
                    lastShut = f[i].time;
                    haveShut = true;
                }
                if (cue.slot == 160 && haveShut) delays.emplace_back(lastShut, f[i].time);
            }
        }
    }
    // Stack labels that would overlap into rows.
    std::vector<double> rowEnd;
    for (Marker& m : markers) {
        const double width = 6.3 * static_cast<double>(m.label.size()) + 12;
        std::size_t row = 0;
        while (row < rowEnd.size() && rowEnd[row] > m.x) ++row;
        if (row == rowEnd.size()) rowEnd.push_back(0);
        rowEnd[row] = m.x + width;
        m.row = static_cast<int>(row);
    }
    const double rowHeight = 15;
    const double height = std::max<double>(
        40, 16 + rowHeight * static_cast<double>(std::max<std::size_t>(1, rowEnd.size())) + 14);
    laneFrame(top, height, "Cues", "sounds fired once");
    for (const auto& [shutAt, cueAt] : delays) {
        const double from = x(shutAt);
        const double to = x(cueAt);
        const double yy = top + height - 8;
        s_ << "<line x1=\"" << num(from) << "\" x2=\"" << num(to) << "\" y1=\"" << num(yy)
           << "\" y2=\"" << num(yy)
           << "\" stroke=\"#c2185b\" stroke-dasharray=\"2 2\" marker-end=\"url(#arrow)\"/>\n";
        s_ << "<text x=\"" << num((from + to) / 2) << "\" y=\"" << num(yy - 3)
           << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#c2185b\">delayed cue "
           << duration(cueAt - shutAt) << " s after shut</text>\n";
    }
    for (const Marker& m : markers) {
        const double yy = top + 12 + rowHeight * m.row;
        s_ << "<line x1=\"" << num(m.x) << "\" x2=\"" << num(m.x) << "\" y1=\"" << num(top)
           << "\" y2=\"" << num(yy) << "\" stroke=\"" << m.colour
           << "\" stroke-opacity=\"0.5\"/>\n";
        s_ << "<circle cx=\"" << num(m.x) << "\" cy=\"" << num(yy) << "\" r=\"4\" fill=\""
           << m.colour << "\"/>\n";
        const bool flip = m.x + 6.3 * static_cast<double>(m.label.size()) + 8 > kWidth;
        s_ << "<text x=\"" << num(flip ? m.x - 6 : m.x + 6) << "\" y=\"" << num(yy + 4) << "\""
           << (flip ? " text-anchor=\"end\"" : "") << " font-size=\"11\" fill=\"" << m.colour
           << "\">" << escaped(m.label) << "</text>\n";
    }
    return height;
}

void Picture::keyLane(double top, double height) {
    laneFrame(top, height, "Keys", "driver presses");
    double lastEnd = 0;
    int row = 0;
    for (std::size_t k = 0; k < trace_.calls.size(); ++k) {
        const TraceCall& c = trace_.calls[k];
        if (c.call.call != Call::keyDown) continue;
        const double xx = x(c.time);
        // A key held across frames is a bar up to its KeyUp.
        for (std::size_t u = k + 1; u < trace_.calls.size(); ++u) {
            const TraceCall& up = trace_.calls[u];
            if (up.call.call != Call::keyUp || up.call.a != c.call.a) continue;
            if (up.beforeFrame > c.beforeFrame) {
                s_ << "<rect x=\"" << num(xx) << "\" y=\"" << num(top + height - 9) << "\" width=\""
                   << num(std::max(1.0, x(up.time) - xx))
                   << "\" height=\"5\" rx=\"2\" fill=\"#111827\" fill-opacity=\"0.6\"/>\n";
            }
            break;
        }
        std::string label = c.call.note.empty() ? std::to_string(c.call.a) : c.call.note;
        row = xx < lastEnd ? 1 - row : 0;
        const double yy = top + 13 + 12 * row;
        s_ << "<path d=\"M" << num(xx) << "," << num(top + 3)
           << " l4,7 l-8,0 z\" fill=\"#111827\"/>\n";
        const bool flip = xx + 6.3 * static_cast<double>(label.size()) + 8 > kWidth;
        s_ << "<text x=\"" << num(flip ? xx - 6 : xx + 6) << "\" y=\"" << num(yy) << "\""
           << (flip ? " text-anchor=\"end\"" : "") << " font-size=\"11\" fill=\"#111827\">"
           << escaped(label) << "</text>\n";
        lastEnd = xx + 6.3 * static_cast<double>(label.size()) + 10;
    }
}

void Picture::axis(double top, double bottom) {
    // A tick every 1, 2, 5, 10, 20, ... seconds, about ten of them.
    const double seconds = span_ / 1000.0;
    double tick = 1;
    for (const double t : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
        tick = t;
        if (seconds / t <= 12) break;
    }
    for (double s = std::ceil(start_ / 1000.0 / tick) * tick; s * 1000 <= start_ + span_ + 0.5;
         s += tick) {
        const double xx = x(static_cast<std::int32_t>(std::lround(s * 1000)));
        s_ << "<line x1=\"" << num(xx) << "\" x2=\"" << num(xx) << "\" y1=\"" << num(top)
           << "\" y2=\"" << num(bottom) << "\" stroke=\"#9ca3af\" stroke-opacity=\"0.35\"/>\n";
        s_ << "<text x=\"" << num(xx) << "\" y=\"" << num(bottom + 14)
           << "\" text-anchor=\"middle\" font-size=\"11\" "
              "fill=\"#374151\">"
           << static_cast<long>(s) << " s</text>\n";
    }
}

void Picture::write(std::ostream& out) {
    double y = 58;
    const double top = y;
    speedLane(y, 100);
    y += 108;
    powerLane(y, 60);
    y += 68;
    sideLane(y, 30);
    y += 38;
    doorsLane(y, 56);
    y += 64;
    closingLane(y, 28);
    y += 36;
    hostLane(y, 28);
    y += 36;
    y += cueLane(y) + 8;
    keyLane(y, 34);
    y += 34;
    axis(top, y);
    const double height = y + 50;

    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << kWidth << " " << num(height) << "\" " << kFont
        << ">\n";
    out << "<defs>\n"
           "<pattern id=\"interlock\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" fill=\"#fde2e2\"/>"
           "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#f87171\" "
           "stroke-width=\"3\"/></pattern>\n"
           "<pattern id=\"unknown\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#f3f4f6\"/>"
           "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#d1d5db\" "
           "stroke-width=\"2\"/></pattern>\n"
           "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" "
           "markerHeight=\"6\" "
           "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#c2185b\"/></marker>\n"
           "</defs>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const std::string title = trace_.title.empty() ? trace_.scenarioFile : trace_.title;
    out << "<text x=\"" << kLeft
        << "\" y=\"26\" font-size=\"18\" font-weight=\"bold\" fill=\"#111827\">" << escaped(title)
        << "</text>\n";
    out << "<text x=\"" << kLeft << "\" y=\"44\" font-size=\"12\" fill=\"#4b5563\">"
        << escaped(trace_.scenarioFile) << " on " << escaped(trace_.pluginFile) << " \xC2\xB7 "
        << trace_.frames.size() << " frames, "
        << secondsText(trace_.frames.back().time - trace_.frames.front().time) << " s</text>\n";
    // Legend for the power lane.
    out << "<g font-size=\"11\" fill=\"#374151\">"
           "<line x1=\"880\" x2=\"905\" y1=\"40\" y2=\"40\" stroke=\"#15803d\" "
           "stroke-width=\"2.5\"/>"
           "<text x=\"910\" y=\"44\">power given</text>"
           "<line x1=\"990\" x2=\"1015\" y1=\"40\" y2=\"40\" stroke=\"#6b7280\" "
           "stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>"
           "<text x=\"1020\" y=\"44\">driver's notch</text>"
           "<rect x=\""
        << kRight - 60 << "\" y=\"18\" width=\"12\" height=\"12\" fill=\"" << kLeftColour
        << "\"/>"
           "<text x=\""
        << kRight - 44
        << "\" y=\"28\">left</text>"
           "<rect x=\""
        << kRight - 140 << "\" y=\"18\" width=\"12\" height=\"12\" fill=\"" << kRightColour
        << "\"/>"
           "<text x=\""
        << kRight - 124 << "\" y=\"28\">right</text></g>\n";
    out << s_.str() << "</svg>\n";
}

}  // namespace

void writeSvg(std::ostream& out, const Trace& trace, const SvgOptions& options) {
    if (trace.frames.empty()) {
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"40\"><text "
               "x=\"10\" y=\"25\">"
               "no frames</text></svg>\n";
        return;
    }
    Picture(trace, options).write(out);
}

}  // namespace host
