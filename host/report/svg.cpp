// The picture is built from the same trace the table prints. Door counts,
// closings, re-opens and whether a press acted are read back from the cues
// and lamps the plugin sent, so the picture shows what a cab would show, not
// what the plugin keeps inside. Each colour means one thing (the legend).
#include "host/report/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/report/clean_text.h"

namespace host {
namespace {

constexpr double kWidth = 1200;
constexpr double kLeft = 150;    // start of the plot area
constexpr double kRight = 1170;  // end of the plot area
constexpr const char* kFont = "font-family=\"DejaVu Sans, Verdana, sans-serif\"";

// One meaning per colour; the legend names each.
namespace colour {
constexpr const char* kLeft = "#2f6fd0";   // the left side: released, its cues
constexpr const char* kRight = "#e07b16";  // the right side
constexpr const char* kDoors = "#0d9488";  // doors open
constexpr const char* kDoorsFill = "#99e2d8";
constexpr const char* kClosing = "#7c3aed";  // a closing under way, a re-open held
constexpr const char* kClosingFill = "#d9ccfb";
constexpr const char* kInterlock = "#db2777";  // traction cut by the interlock
constexpr const char* kInterlockFill = "#fbd5e8";
constexpr const char* kHostOpen = "#facc15";  // the host reports its doors open
constexpr const char* kHostClosed = "#d1d5db";
constexpr const char* kMet = "#16a34a";     // an expectation met
constexpr const char* kFailed = "#dc2626";  // an expectation not met
constexpr const char* kPower = "#111827";   // the power the plugin gives
constexpr const char* kBrake = "#92400e";   // the brake handle
constexpr const char* kLamp = "#475569";    // a lamp lit
constexpr const char* kBeacon = "#0e7490";  // a beacon passed
constexpr const char* kSpeed = "#334155";
constexpr const char* kSpeedFill = "#e2e8f0";
constexpr const char* kNeutral = "#6b7280";  // the notch, ignored presses, cues of no side
constexpr const char* kText = "#374151";
}  // namespace colour

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// "23.0 s", or "16 ms" below a second, where tenths would read as nothing.
std::string duration(std::int32_t ms) {
    if (ms > -1000 && ms < 1000) return std::to_string(ms) + " ms";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", ms / 1000.0);
    return buf;
}

// XML text: printable first, since XML allows no control character at all.
std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : printable(s)) {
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

// About the width of a label at 11 px.
double textWidth(const std::string& s, double size = 11) {
    return 0.58 * size * static_cast<double>(s.size());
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

// Greedy rows for labels that would overlap: the row of an item from x0 to x1.
class Rows {
public:
    int place(double x0, double x1) {
        std::size_t row = 0;
        while (row < ends_.size() && ends_[row] > x0) ++row;
        if (row == ends_.size()) ends_.push_back(0);
        ends_[row] = x1;
        return static_cast<int>(row);
    }
    // The first of the first `limit` rows free from x0 on, taken up to x1;
    // -1 when none is.
    int within(double x0, double x1, std::size_t limit) {
        for (std::size_t row = 0; row < limit; ++row) {
            if (row < ends_.size() && ends_[row] > x0) continue;
            if (row == ends_.size()) ends_.push_back(0);
            ends_[row] = x1;
            return static_cast<int>(row);
        }
        return -1;
    }
    // Extends a row already taken.
    void extend(int row, double x1) {
        double& end = ends_[static_cast<std::size_t>(row)];
        end = std::max(end, x1);
    }
    std::size_t count() const { return ends_.size(); }

private:
    std::vector<double> ends_;
};

// How the cues are drawn; their labels are the slot table's.
struct CueStyle {
    int slot;
    const char* colour;
    bool hollow;  // a closing: an open ring, where an opening is a filled dot
};

constexpr CueStyle kCues[] = {
    {slot::kDepart, colour::kNeutral, false},  {slot::kStopCue, colour::kNeutral, false},
    {slot::kOpenLeft, colour::kLeft, false},   {slot::kOpenRight, colour::kRight, false},
    {slot::kCloseLeft, colour::kLeft, true},   {slot::kCloseRight, colour::kRight, true},
    {slot::kShut, colour::kNeutral, false},    {slot::kRelease, colour::kNeutral, false},
    {slot::kSwitch, colour::kNeutral, false},  {slot::kModeSwitch, colour::kNeutral, false},
    {slot::kDelayed, colour::kNeutral, false},
};

const CueStyle* cueStyle(int s) {
    for (const CueStyle& c : kCues) {
        if (c.slot == s) return &c;
    }
    return nullptr;
}

// The lamps beyond the released side, which has a lane of its own.
constexpr int kLamps[] = {slot::kDoorsShut,     slot::kRightIndicator,    slot::kLeftIndicator,
                          slot::kDoorCarMode,   slot::kLeftSwitch,        slot::kRightSwitch,
                          slot::kHostOpenBlink, slot::kShutWhileHostOpen, slot::kMoving};

// The slots a door key moves when it acts: the switches and the mode lamp,
// the opening cues a re-open fires and the closing cues it stops, the mode
// click. A press followed by none of them (only the switch click, or
// nothing) was ignored.
constexpr int kKeyPanel[] = {slot::kDoorCarMode, slot::kLeftSwitch, slot::kRightSwitch};
constexpr int kKeySound[] = {slot::kOpenLeft, slot::kOpenRight, slot::kCloseLeft, slot::kCloseRight,
                             slot::kModeSwitch};

// A slot's short name, which fits the margin and the marks.
std::string_view shortName(Array array, int s) {
    const SlotInfo* info = slotInfo(array, s);
    return info != nullptr ? info->label : std::string_view();
}

struct Marker {
    double x;
    std::string label;
    const char* colour;
    enum Shape { dot, ring, cross } shape = dot;
    int row = 0;
};

// A stretch of the closing lane.
struct Closing {
    std::size_t first;
    std::size_t end;  // the frame after it (where the next state begins)
    enum Kind { closing, held } kind;
    enum Ending { shut, cut, restarted, open } ending;  // how a closing ended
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
    // Where frame `i`'s state begins and ends: it lasts until the next frame.
    double xAt(std::size_t i) const {
        return i < trace_.frames.size() ? x(trace_.frames[i].time) : kRight;
    }
    double xEnd(std::size_t frame) const { return xAt(frame + 1); }

    void write(std::ostream& out);

private:
    void laneFrame(double top, double height, const std::string& name, const std::string& note);
    void speedLane(double top, double height);
    void handlesLane(double top, double height);
    void sideLane(double top, double height);
    void doorsLane(double top, double height);
    void closingLane(double top, double height);
    void hostLane(double top, double height);
    std::vector<int> lampRows() const;
    double lampLane(double top, const std::vector<int>& rows);
    double soundLane(double top);
    double keyLane(double top);
    double expectationLane(double top);
    void axis(double top, double bottom);
    void legend(std::ostream& out, double y) const;
    bool acted(const TraceCall& press) const;
    std::vector<Closing> closings() const;

    std::int32_t sound(int s, std::size_t i) const { return trace_.valueAt(Array::sound, s, i); }
    std::int32_t panel(int s, std::size_t i) const { return trace_.valueAt(Array::panel, s, i); }
    bool changed(Array a, int s, std::size_t i) const {
        for (const SlotChange& ch : trace_.frames[i].changes) {
            if (ch.array == a && ch.slot == s) return true;
        }
        return false;
    }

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
    double topSpeed = 10;
    for (const TraceFrame& fr : f)
        topSpeed = std::max(topSpeed, std::abs(static_cast<double>(fr.speed)));
    topSpeed = std::ceil(topSpeed / 10) * 10;
    laneFrame(top, height, "Speed", "km/h, beacons");
    // The upper rows carry the beacons' labels.
    const double bottom = top + height - 4;
    const double plot = height - 32;
    auto y = [&](double v) { return bottom - plot * v / topSpeed; };
    // The scale: a line at 0, half and the top, figured at the right edge.
    for (const double v : {0.0, topSpeed / 2, topSpeed}) {
        s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(v))
           << "\" y2=\"" << num(y(v)) << "\" stroke=\"#e5e7eb\"/>\n";
        s_ << "<text x=\"" << kRight + 3 << "\" y=\"" << num(y(v) + 3)
           << "\" font-size=\"9\" fill=\"#6b7280\">" << static_cast<long>(v) << "</text>\n";
    }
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
       << num(x(f.back().time)) << "," << num(y(0)) << "\" fill=\"" << colour::kSpeedFill
       << "\"/>\n";
    s_ << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << colour::kSpeed
       << "\" stroke-width=\"2\"/>\n";
    // The 5 km/h line that separates standing from moving.
    s_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num(y(5)) << "\" y2=\""
       << num(y(5)) << "\" stroke=\"#6b7280\" stroke-dasharray=\"4 3\"/>\n";
    s_ << "<text x=\"" << kRight - 4 << "\" y=\"" << num(y(5) - 3)
       << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#4b5563\">5 km/h: moving above</text>\n";
    // Beacons: a tick with the type and the value, in rows where they crowd.
    Rows rows;
    for (const TraceCall& c : trace_.calls) {
        if (c.call.call != Call::setBeaconData) continue;
        const double xx = x(c.time);
        const std::string label = std::to_string(c.call.a) + ": " + std::to_string(c.call.b);
        const int row = rows.place(xx, xx + textWidth(label, 9) + 8);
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

void Picture::handlesLane(double top, double height) {
    const auto& f = trace_.frames;
    // The driver's notch, as the host last set it before each frame.
    std::vector<int> notch(f.size()), given(f.size()), brake(f.size());
    std::int32_t current = 0;
    std::size_t c = 0;
    int most = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (; c < trace_.calls.size() && trace_.calls[c].beforeFrame <= i; ++c) {
            if (trace_.calls[c].call.call == Call::setPower) current = trace_.calls[c].call.a;
        }
        notch[i] = current;
        given[i] = f[i].handles.power;
        brake[i] = f[i].handles.brake;
        most = std::max({most, notch[i], given[i], brake[i]});
    }
    laneFrame(top, height, "Handles", "power, notch, brake");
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
        if (!labelled && x1 - x0 > 160) {
            const double mid = (x0 + x1) / 2;
            s_ << "<rect x=\"" << num(mid - 75) << "\" y=\"" << num(top + height / 2 - 10)
               << "\" width=\"150\" height=\"18\" rx=\"4\" fill=\"white\" fill-opacity=\"0.9\"/>\n";
            s_ << "<text x=\"" << num(mid) << "\" y=\"" << num(top + height / 2 + 3)
               << "\" text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" fill=\""
               << colour::kInterlock << "\">interlock: traction cut</text>\n";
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
    s_ << "<polyline points=\"" << steps(brake) << "\" fill=\"none\" stroke=\"" << colour::kBrake
       << "\" stroke-width=\"1.5\" stroke-dasharray=\"1.5 2\"/>\n";
    s_ << "<polyline points=\"" << steps(notch) << "\" fill=\"none\" stroke=\"" << colour::kNeutral
       << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>\n";
    s_ << "<polyline points=\"" << steps(given) << "\" fill=\"none\" stroke=\"" << colour::kPower
       << "\" stroke-width=\"2\"/>\n";
    for (const int k : {0, most}) {
        s_ << "<text x=\"" << kRight + 3 << "\" y=\"" << num(y(k) + 3)
           << "\" font-size=\"9\" fill=\"#6b7280\">" << k << "</text>\n";
    }
}

void Picture::sideLane(double top, double height) {
    laneFrame(top, height, "Released side", "panel 201 / 200");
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
            s_ << "<text x=\"" << num(x0 + 6) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"11\" font-weight=\"bold\" fill=\"white\">"
               << (sp.value < 0 ? "LEFT" : "RIGHT") << " released, "
               << duration(trace_.frames[sp.last].time - trace_.frames[sp.first].time)
               << "</text>\n";
        }
    }
}

void Picture::doorsLane(double top, double height) {
    const auto& f = trace_.frames;
    std::vector<int> open(f.size());
    int n = 0;
    int most = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const bool openCue = sound(slot::kOpenLeft, i) == sound::kPlayOnce ||
                             sound(slot::kOpenRight, i) == sound::kPlayOnce;
        const bool closeCue = sound(slot::kCloseLeft, i) == sound::kPlayOnce ||
                              sound(slot::kCloseRight, i) == sound::kPlayOnce;
        const bool openStopped =
            sound(slot::kOpenLeft, i) == sound::kStop || sound(slot::kOpenRight, i) == sound::kStop;
        bool fresh = false;
        for (const int s : {slot::kOpenLeft, slot::kOpenRight, slot::kCloseLeft, slot::kCloseRight})
            fresh = fresh || changed(Array::sound, s, i);
        if (fresh) {
            if (closeCue && openStopped) n = 0;  // a closing began: every door is on its way shut
            if (closeCue && !openStopped) n = std::max(0, n - 1);  // a trial closed one door
            if (openCue) ++n;  // an opening, or a re-open during a closing
        }
        if (panel(slot::kDoorsShut, i) != 0) n = 0;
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
           << "\" fill=\"" << colour::kDoorsFill << "\" stroke=\"" << colour::kDoors << "\"/>\n";
    }
    for (int k = 1; k <= most; ++k) {
        s_ << "<text x=\"" << kLeft - 4 << "\" y=\"" << num(y(k) + 4)
           << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#6b7280\">" << k << "</text>\n";
    }
}

// A closing begins where a closing cue fires with the opening cues stopped;
// a re-open is an opening cue with the closing cues stopped, and holds the
// doors until the next closing begins. A closing cue while a closing runs is
// a new closing (a re-open shorter than a frame restarts it unseen).
std::vector<Closing> Picture::closings() const {
    const auto& f = trace_.frames;
    std::vector<Closing> out;
    bool inside = false;
    auto end = [&](std::size_t i, Closing::Ending how) {
        if (!inside) return;
        out.back().end = i;
        out.back().ending = how;
        inside = false;
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        bool start = false;
        bool reopen = false;
        for (const SlotChange& ch : f[i].changes) {
            if (ch.array != Array::sound || ch.after != sound::kPlayOnce) continue;
            const bool close = ch.slot == slot::kCloseLeft || ch.slot == slot::kCloseRight;
            const bool open = ch.slot == slot::kOpenLeft || ch.slot == slot::kOpenRight;
            if (close && (sound(slot::kOpenLeft, i) == sound::kStop ||
                          sound(slot::kOpenRight, i) == sound::kStop))
                start = true;
            if (open && (sound(slot::kCloseLeft, i) == sound::kStop ||
                         sound(slot::kCloseRight, i) == sound::kStop))
                reopen = true;
        }
        const bool shut = panel(slot::kDoorsShut, i) != 0;
        if (start) {
            end(i, out.empty() || out.back().kind == Closing::held ? Closing::open
                                                                   : Closing::restarted);
            out.push_back({i, f.size(), Closing::closing, Closing::open});
            inside = true;
        } else if (reopen && inside && out.back().kind == Closing::closing) {
            end(i, Closing::cut);
            out.push_back({i, f.size(), Closing::held, Closing::open});
            inside = true;
        }
        if (shut && inside) end(i, Closing::shut);
    }
    return out;
}

void Picture::closingLane(double top, double height) {
    const auto& f = trace_.frames;
    laneFrame(top, height, "Closing", "cue to shut, re-open");
    const std::vector<Closing> all = closings();
    const double barTop = top + 3;
    const double barHeight = 18;
    Rows below;  // two rows of labels under the bars, for bars too short to hold theirs
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Closing& c = all[k];
        const double x0 = xAt(c.first);
        const double x1 = xAt(c.end);
        const double w = std::max(1.0, x1 - x0);
        const std::int32_t ms =
            (c.end < f.size() ? f[c.end].time : f.back().time) - f[c.first].time;
        std::string label;
        if (c.kind == Closing::held) {
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(barTop) << "\" width=\"" << num(w)
               << "\" height=\"" << num(barHeight) << "\" fill=\"url(#held)\" stroke=\""
               << colour::kClosing << "\" stroke-dasharray=\"3 2\"/>\n";
            label = "re-open held " + duration(ms);
        } else {
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(barTop) << "\" width=\"" << num(w)
               << "\" height=\"" << num(barHeight) << "\" rx=\"3\" fill=\"" << colour::kClosingFill
               << "\" stroke=\"" << colour::kClosing << "\"/>\n";
            label = c.ending == Closing::cut         ? "cut by re-open after " + duration(ms)
                    : c.ending == Closing::restarted ? "restarted after " + duration(ms)
                    : c.ending == Closing::shut      ? "closing " + duration(ms)
                                                     : "closing";
        }
        // Inside the bar when it fits; else after it when nothing follows too
        // soon; else under it, or nowhere: a label the next bar covers misleads.
        const double need = textWidth(label) + 10;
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
            const int row = below.place(x0, x0 + textWidth(label, 10) + 8);
            if (row > 1) continue;
            const double ly = barTop + barHeight + 11 + 11 * row;
            s_ << "<line x1=\"" << num(x0 + 1) << "\" x2=\"" << num(x0 + 1) << "\" y1=\""
               << num(barTop + barHeight) << "\" y2=\"" << num(ly) << "\" stroke=\""
               << colour::kClosing << "\" stroke-opacity=\"0.5\"/>\n";
            s_ << "<text x=\"" << num(x0 + 4) << "\" y=\"" << num(ly)
               << "\" font-size=\"10\" fill=\"" << colour::kClosing << "\">" << escaped(label)
               << "</text>\n";
        }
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
        const std::string fill = sp.value == 0   ? colour::kHostOpen
                                 : sp.value == 1 ? colour::kHostClosed
                                                 : "url(#unknown)";
        const char* text = sp.value == 0 ? "open" : sp.value == 1 ? "closed" : "no report";
        s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(top + 5) << "\" width=\""
           << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(height - 10) << "\" fill=\""
           << fill << "\"/>\n";
        if (x1 - x0 > 45) {
            s_ << "<text x=\"" << num(x0 + 5) << "\" y=\"" << num(top + height / 2 + 4)
               << "\" font-size=\"10\" fill=\"" << colour::kText << "\">" << text << "</text>\n";
        }
    }
}

// The lamps that change after the first frame (all of them with --lamps on);
// none with --lamps off.
std::vector<int> Picture::lampRows() const {
    std::vector<int> rows;
    if (options_.lamps == LampLane::off) return rows;
    for (const int s : kLamps) {
        const auto& history = trace_.panelHistory[static_cast<std::size_t>(s)];
        const bool changes =
            std::any_of(history.begin(), history.end(), [](const auto& e) { return e.first > 0; });
        if (changes || options_.lamps == LampLane::on) rows.push_back(s);
    }
    return rows;
}

double Picture::lampLane(double top, const std::vector<int>& rows) {
    const double row = 12;
    const double height = 6 + row * static_cast<double>(rows.size());
    // The lamps' names fill the margin, so the lane's own name sits apart.
    s_ << "<rect x=\"" << kLeft << "\" y=\"" << num(top) << "\" width=\"" << (kRight - kLeft)
       << "\" height=\"" << num(height) << "\" fill=\"#f7f8fa\" stroke=\"#d9dde3\"/>\n";
    s_ << "<text x=\"8\" y=\"" << num(top + 13)
       << "\" font-size=\"13\" font-weight=\"bold\" fill=\"#1f2937\">Lamps</text>\n";
    const auto& f = trace_.frames;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int s = rows[r];
        const double yy = top + 3 + row * static_cast<double>(r);
        s_ << "<text x=\"" << kLeft - 4 << "\" y=\"" << num(yy + 9)
           << "\" text-anchor=\"end\" font-size=\"9\" fill=\"#4b5563\">" << s << " "
           << shortName(Array::panel, s) << "</text>\n";
        std::vector<int> lit(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) lit[i] = panel(s, i) != 0 ? 1 : 0;
        for (const Span& sp : spans(lit)) {
            if (sp.value == 0) continue;
            const double x0 = xAt(sp.first);
            const double x1 = xEnd(sp.last);
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(yy + 2) << "\" width=\""
               << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(row - 4) << "\" fill=\""
               << colour::kLamp << "\" fill-opacity=\"0.75\"/>\n";
        }
    }
    return height;
}

double Picture::soundLane(double top) {
    const auto& f = trace_.frames;
    // Looped sounds as bars, one row each that plays.
    std::vector<int> looped;
    for (const SlotInfo& info : documentedSlots(Array::sound)) {
        if (info.cue) continue;
        const auto& h = trace_.soundHistory[static_cast<std::size_t>(info.slot)];
        if (std::any_of(h.begin(), h.end(), [](const auto& e) { return e.second == sound::kLoop; }))
            looped.push_back(info.slot);
    }
    std::vector<Marker> markers;
    std::int32_t lastShut = 0;
    bool haveShut = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> delays;  // shut time, delayed cue time
    std::array<bool, kSoundSize> playing{};  // a one-shot cue fired and not stopped since
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (const SlotChange& ch : f[i].changes) {
            if (ch.array != Array::sound) continue;
            const CueStyle* cue = cueStyle(ch.slot);
            if (cue == nullptr) continue;
            auto& on = playing[static_cast<std::size_t>(ch.slot)];
            if (ch.after == sound::kPlayOnce) {
                markers.push_back({x(f[i].time), std::string(shortName(Array::sound, cue->slot)),
                                   cue->colour, cue->hollow ? Marker::ring : Marker::dot});
                on = true;
                if (cue->slot == slot::kShut) {
                    lastShut = f[i].time;
                    haveShut = true;
                }
                if (cue->slot == slot::kDelayed && haveShut)
                    delays.emplace_back(lastShut, f[i].time);
            } else if (ch.after == sound::kStop && on) {
                // Only a stop that can cut a sound short: one fired since the last stop.
                markers.push_back({x(f[i].time),
                                   std::string(shortName(Array::sound, cue->slot)) + " stopped",
                                   cue->colour, Marker::cross});
                on = false;
            }
        }
    }
    Rows rows;
    for (Marker& m : markers) m.row = rows.place(m.x, m.x + textWidth(m.label) + 12);
    const double rowHeight = 15;
    const double loopRow = 12;
    const double loopHeight = loopRow * static_cast<double>(looped.size());
    const double height = std::max<double>(
        40, 6 + loopHeight +
                rowHeight * static_cast<double>(std::max<std::size_t>(1, rows.count())) +
                (delays.empty() ? 4 : 16));
    laneFrame(top, height, "Sounds", "cues, looped, stopped");
    for (std::size_t r = 0; r < looped.size(); ++r) {
        const int s = looped[r];
        const double yy = top + 3 + loopRow * static_cast<double>(r);
        std::vector<int> on(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) on[i] = sound(s, i) == sound::kLoop ? 1 : 0;
        double first = -1;  // where it first plays, for its label
        for (const Span& sp : spans(on)) {
            if (sp.value == 0) continue;
            const double x0 = xAt(sp.first);
            const double x1 = xEnd(sp.last);
            if (first < 0) first = x0;
            s_ << "<rect x=\"" << num(x0) << "\" y=\"" << num(yy + 2) << "\" width=\""
               << num(std::max(1.0, x1 - x0)) << "\" height=\"" << num(loopRow - 4)
               << "\" rx=\"2\" fill=\"#cbd5e1\" stroke=\"" << colour::kNeutral << "\"/>\n";
        }
        const SlotInfo* info = slotInfo(Array::sound, s);
        const std::string label = std::to_string(s) + " " +
                                  (info != nullptr ? std::string(info->meaning) : std::string()) +
                                  " (looped)";
        const bool flip = first + textWidth(label, 9) + 6 > kRight;
        s_ << "<text x=\"" << num(flip ? std::max(kLeft + 3, kRight - 3) : first + 3) << "\" y=\""
           << num(yy + 9) << "\"" << (flip ? " text-anchor=\"end\"" : "")
           << " font-size=\"9\" fill=\"#374151\">" << escaped(label) << "</text>\n";
    }
    const double cueTop = top + loopHeight;
    for (const auto& [shutAt, cueAt] : delays) {
        const double from = x(shutAt);
        const double to = x(cueAt);
        const double yy = top + height - 6;
        s_ << "<line x1=\"" << num(from) << "\" x2=\"" << num(to) << "\" y1=\"" << num(yy)
           << "\" y2=\"" << num(yy) << "\" stroke=\"" << colour::kNeutral
           << "\" stroke-dasharray=\"2 2\" marker-end=\"url(#arrow)\"/>\n";
        s_ << "<text x=\"" << num((from + to) / 2) << "\" y=\"" << num(yy - 3)
           << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"" << colour::kNeutral
           << "\">delayed cue " << duration(cueAt - shutAt) << " after shut</text>\n";
    }
    for (const Marker& m : markers) {
        const double yy = cueTop + 12 + rowHeight * m.row;
        s_ << "<line x1=\"" << num(m.x) << "\" x2=\"" << num(m.x) << "\" y1=\"" << num(cueTop)
           << "\" y2=\"" << num(yy) << "\" stroke=\"" << m.colour
           << "\" stroke-opacity=\"0.5\"/>\n";
        if (m.shape == Marker::cross) {
            s_ << "<path d=\"M" << num(m.x - 4) << "," << num(yy - 4) << " l8,8 m0,-8 l-8,8\" "
               << "stroke=\"" << m.colour << "\" stroke-width=\"2.2\"/>\n";
        } else {
            s_ << "<circle cx=\"" << num(m.x) << "\" cy=\"" << num(yy) << "\" r=\"4\" "
               << (m.shape == Marker::ring ? "fill=\"white\" stroke-width=\"2\" stroke=\""
                                           : "fill=\"")
               << m.colour << "\"/>\n";
        }
        const bool flip = m.x + textWidth(m.label) + 8 > kWidth;
        s_ << "<text x=\"" << num(flip ? m.x - 6 : m.x + 6) << "\" y=\"" << num(yy + 4) << "\""
           << (flip ? " text-anchor=\"end\"" : "") << " font-size=\"11\" fill=\"" << m.colour
           << "\">" << escaped(m.label) << "</text>\n";
    }
    return height;
}

bool Picture::acted(const TraceCall& press) const {
    if (press.beforeFrame >= trace_.frames.size()) return false;
    for (const SlotChange& ch : trace_.frames[press.beforeFrame].changes) {
        const auto& slots = ch.array == Array::panel ? std::span<const int>(kKeyPanel)
                                                     : std::span<const int>(kKeySound);
        if (ch.array == Array::sound && ch.after == sound::kLeave) continue;
        if (std::find(slots.begin(), slots.end(), ch.slot) != slots.end()) return true;
    }
    return false;
}

constexpr std::size_t kKeyRows = 3;

// Each KeyDown as a triangle, filled when the press acted, with its label
// in the first of three rows where it has room; a press with none left
// adds to the count of the label before it ("and 2 more"), and every
// triangle says what it was when pointed at.
double Picture::keyLane(double top) {
    struct Press {
        double x;
        std::string label;
        bool acted;
        double barEnd;      // a key held across frames: its bar up to the KeyUp
        int row;            // -1: no room, counted by the label before it
        int more = 0;       // presses counted by this label
        int moreActed = 0;  // of them, those that acted
        double textWidth = 0;
    };
    std::vector<Press> presses;
    Rows rows;
    int shown = -1;  // the latest press with a label
    for (std::size_t k = 0; k < trace_.calls.size(); ++k) {
        const TraceCall& c = trace_.calls[k];
        if (c.call.call != Call::keyDown) continue;
        Press p{x(c.time), c.call.note.empty() ? std::to_string(c.call.a) : c.call.note, acted(c),
                -1, -1};
        for (std::size_t u = k + 1; u < trace_.calls.size(); ++u) {
            const TraceCall& up = trace_.calls[u];
            if (up.call.call != Call::keyUp || up.call.a != c.call.a) continue;
            if (up.beforeFrame > c.beforeFrame) p.barEnd = x(up.time);
            break;
        }
        if (!p.acted) p.label += " (ignored)";
        // What changed after a frame's presses cannot be told apart between
        // them: each is marked as sharing the credit.
        const auto sameFrame =
            std::count_if(trace_.calls.begin(), trace_.calls.end(), [&](const TraceCall& other) {
                return other.call.call == Call::keyDown && other.beforeFrame == c.beforeFrame;
            });
        if (p.acted && sameFrame > 1) p.label += " (same frame)";
        p.textWidth = textWidth(p.label);
        const bool flip = p.x + p.textWidth + 8 > kWidth;
        p.row = flip ? rows.within(p.x - p.textWidth - 8, p.x + 4, kKeyRows)
                     : rows.within(p.x - 4, p.x + p.textWidth + 10, kKeyRows);
        if (p.row < 0 && shown >= 0) {
            Press& host = presses[static_cast<std::size_t>(shown)];
            ++host.more;
            host.moreActed += p.acted ? 1 : 0;
            rows.extend(host.row, host.x + textWidth(host.label + " and 99 more (99 acted)") + 10);
        }
        if (p.row >= 0) shown = static_cast<int>(presses.size());
        presses.push_back(std::move(p));
    }
    const double row = 11;
    const double height =
        std::max(40.0, 22 + row * static_cast<double>(std::max<std::size_t>(1, rows.count())));
    laneFrame(top, height, "Keys", "acted, ignored");
    for (const Press& p : presses) {
        const char* fill = p.acted ? colour::kPower : colour::kNeutral;
        if (p.barEnd >= 0) {
            s_ << "<rect x=\"" << num(p.x) << "\" y=\"" << num(top + height - 7) << "\" width=\""
               << num(std::max(1.0, p.barEnd - p.x)) << "\" height=\"5\" rx=\"2\" fill=\"" << fill
               << "\" fill-opacity=\"0.6\"/>\n";
        }
        s_ << "<path d=\"M" << num(p.x) << "," << num(top + 2) << " l4,7 l-8,0 z\" "
           << (p.acted ? "fill=\"" + std::string(colour::kPower) + "\""
                       : "fill=\"white\" stroke-width=\"1.3\" stroke=\"" +
                             std::string(colour::kNeutral) + "\"")
           << "><title>" << escaped(p.label) << "</title></path>\n";
        if (p.row < 0) continue;
        std::string label = p.label;
        if (p.more > 0) label += " and " + std::to_string(p.more) + " more";
        if (p.moreActed > 0) label += " (" + std::to_string(p.moreActed) + " acted)";
        const double yy = top + 20 + row * p.row;
        const bool flip = p.x + p.textWidth + 8 > kWidth;
        s_ << "<text x=\"" << num(flip ? p.x - 6 : p.x + 6) << "\" y=\"" << num(yy) << "\""
           << (flip ? " text-anchor=\"end\"" : "") << " font-size=\"11\" fill=\"" << fill << "\""
           << (p.acted ? "" : " font-style=\"italic\"") << ">" << escaped(label) << "</text>\n";
    }
    return height;
}

constexpr int kExpectationRows = 12;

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
        const std::string full = (c.met ? "" : "line ") + std::to_string(c.line) + ": " + c.text;
        const bool flip = x1 + textWidth(full, 9) + 6 > kWidth;
        const double flippedStart = x0 - textWidth(full, 9) - 8;
        int r = !flip ? rows.within(x0 - 3, x1 + textWidth(full, 9) + 6, kExpectationRows)
                : flippedStart >= kLeft ? rows.within(flippedStart, x1 + 3, kExpectationRows)
                                        : -1;
        std::string label = full;
        bool flipped = flip;
        if (r < 0) {
            if (c.met) label = std::to_string(c.line);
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
    for (const CheckedExpectation& c : trace_.checks) failed += c.met ? 0 : 1;
    laneFrame(
        top, height, "Expected",
        std::to_string(trace_.checks.size() - failed) + " met, " + std::to_string(failed) + " not");
    for (const Mark& m : marks) {
        const double yy = top + 4 + row * m.row;
        const char* c = m.check->met ? colour::kMet : colour::kFailed;
        const std::string title = "<title>line " + std::to_string(m.check->line) + ": " +
                                  escaped(m.check->text) +
                                  (m.check->met ? " (met)" : " (not met)") + "</title>";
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
           << (m.check->met ? "" : " font-weight=\"bold\"") << ">" << escaped(m.label)
           << "</text>\n";
    }
    return height;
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
           << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"" << colour::kText << "\">"
           << static_cast<long>(s) << " s</text>\n";
    }
}

// Every colour of the picture with its one meaning.
void Picture::legend(std::ostream& out, double y) const {
    struct Entry {
        const char* fill;
        const char* stroke;
        const char* text;
        enum { box, line, dashed, dotted } kind;
    };
    const Entry entries[] = {
        {colour::kLeft, nullptr, "left", Entry::box},
        {colour::kRight, nullptr, "right", Entry::box},
        {colour::kDoorsFill, colour::kDoors, "doors open", Entry::box},
        {colour::kClosingFill, colour::kClosing, "closing", Entry::box},
        {"url(#held)", colour::kClosing, "re-open held", Entry::box},
        {"url(#interlock)", nullptr, "interlock", Entry::box},
        {colour::kHostOpen, nullptr, "host doors open", Entry::box},
        {colour::kLamp, nullptr, "lamp lit", Entry::box},
        {nullptr, colour::kBeacon, "beacon", Entry::dotted},
        {nullptr, colour::kPower, "power given, press acted", Entry::line},
        {nullptr, colour::kBrake, "brake", Entry::dotted},
        {nullptr, colour::kNeutral, "notch, press ignored, cue of no side", Entry::dashed},
        {colour::kMet, nullptr, "met", Entry::box},
        {colour::kFailed, nullptr, "not met", Entry::box},
    };
    double xx = kLeft;
    out << "<g font-size=\"10\" fill=\"" << colour::kText << "\">";
    for (const Entry& e : entries) {
        const double w = e.kind == Entry::box ? 14 : 17;
        if (xx + w + textWidth(e.text, 10) > kRight) {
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
        out << "<text x=\"" << num(xx + w) << "\" y=\"" << num(y) << "\">" << e.text << "</text>";
        xx += w + textWidth(e.text, 10) + 12;
    }
    out << "</g>\n";
}

void Picture::write(std::ostream& out) {
    double y = 88;
    const double top = y;
    speedLane(y, 110);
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
    if (!lamps.empty()) y += lampLane(y, lamps) + 8;
    y += soundLane(y) + 8;
    y += keyLane(y) + 8;
    if (!trace_.checks.empty()) y += expectationLane(y) + 8;
    y -= 8;
    axis(top, y);
    const double height = y + 50;

    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << kWidth << " " << num(height) << "\" " << kFont
        << ">\n";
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
    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const std::string title = trace_.title.empty() ? trace_.scenarioFile : trace_.title;
    out << "<text x=\"" << kLeft
        << "\" y=\"26\" font-size=\"18\" font-weight=\"bold\" fill=\"#111827\">" << escaped(title)
        << "</text>\n";
    out << "<text x=\"" << kLeft << "\" y=\"44\" font-size=\"12\" fill=\"#4b5563\">"
        << escaped(trace_.scenarioFile) << " on " << escaped(trace_.pluginFile) << " \xC2\xB7 "
        << trace_.frames.size() << " frames, "
        << secondsText(trace_.frames.back().time - trace_.frames.front().time) << " s</text>\n";
    legend(out, 60);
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
