// The lanes of what the cab shows and hears and what the driver pressed: the
// lamps, the sounds (cues, looped, stopped), and the key presses.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host::svg {

namespace {

struct Marker {
    double x;
    std::string label;
    const char* colour;
    enum Shape { dot, ring, cross } shape = dot;
    int row = 0;
};

constexpr std::size_t kKeyRows = 3;

// "DoorL and 2 more", then "... (1 acted)": the presses a label stands for.
std::string moreText(const std::string& label, int n, bool more) {
    return more ? messages::trf("%s and %d more", label, n)
                : messages::trf("%s (%d acted)", label, n);
}

}  // namespace

double Picture::lampLane(double top, const std::vector<int>& rows) {
    const double row = 12;
    const double height = 6 + row * static_cast<double>(rows.size());
    // The lamps' names fill the margin, so the lane's own name sits apart.
    s_ << "<rect x=\"" << kLeft << "\" y=\"" << num(top) << "\" width=\"" << (kRight - kLeft)
       << "\" height=\"" << num(height) << "\" fill=\"#f7f8fa\" stroke=\"#d9dde3\"/>\n";
    s_ << "<text x=\"8\" y=\"" << num(top + 13)
       << "\" font-size=\"13\" font-weight=\"bold\" fill=\"#1f2937\">" << messages::tr("Lamps")
       << "</text>\n";
    const auto& f = trace_.frames;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int s = rows[r];
        const double yy = top + 3 + row * static_cast<double>(r);
        s_ << "<text x=\"" << kLeft - 4 << "\" y=\"" << num(yy + 9)
           << "\" text-anchor=\"end\" font-size=\"9\" fill=\"#4b5563\">";
        if (at(Array::panel, s) == slotmap::kOff)
            s_ << messages::trf("%s (not written)", shortName(Array::panel, s)) << "</text>\n";
        else
            s_ << at(Array::panel, s) << " " << shortName(Array::panel, s) << "</text>\n";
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
        if (info.cue || at(Array::sound, info.slot) == slotmap::kOff) continue;
        const auto& h = trace_.soundHistory[static_cast<std::size_t>(at(Array::sound, info.slot))];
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
            const CueStyle* cue = cueStyle(home(Array::sound, ch.slot));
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
                                   messages::trf("%s stopped", shortName(Array::sound, cue->slot)),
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
    laneFrame(top, height, messages::tr("Sounds"), messages::tr("cues, looped, stopped"));
    // A sound written nowhere has no mark to show: the lane names it.
    std::string offSounds;
    for (const Unwritten& u : unwrittenMeanings(trace_.slots)) {
        if (u.array == Array::sound)
            offSounds +=
                (offSounds.empty() ? messages::tr("not written: ") : ", ") + shownLabel(*u.info);
    }
    if (!offSounds.empty()) {
        s_ << "<text x=\"" << kRight - 4 << "\" y=\"" << num(top + 10)
           << "\" text-anchor=\"end\" font-size=\"9\" fill=\"" << colour::kNeutral << "\">"
           << escaped(offSounds) << "</text>\n";
    }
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
        const SlotInfo* info = slotInfo(Array::sound, s, kDefaultSlots);
        const std::string label =
            messages::trf("%d %s (looped)", at(Array::sound, s),
                          info != nullptr ? shownMeaning(*info) : std::string());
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
           << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"" << colour::kNeutral << "\">"
           << messages::trf("delayed cue %s after shut", duration(cueAt - shutAt)) << "</text>\n";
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
    const auto& calls = trace_.calls;
    // One pass each way instead of a search per press, so that the lane
    // costs what its presses do: from the end, the next KeyUp of each key
    // after every KeyDown; and the KeyDowns before each frame.
    std::vector<std::size_t> upAfter(calls.size(), calls.size());
    {
        std::unordered_map<std::int32_t, std::size_t> nextUp;
        for (std::size_t k = calls.size(); k-- > 0;) {
            const CallAction& c = calls[k].call;
            if (c.call == CallId::KeyUp) nextUp[c.a] = k;
            if (c.call != CallId::KeyDown) continue;
            const auto up = nextUp.find(c.a);
            if (up != nextUp.end()) upAfter[k] = up->second;
        }
    }
    std::unordered_map<std::size_t, int> downsBefore;
    for (const TraceCall& c : calls)
        if (c.call.call == CallId::KeyDown) ++downsBefore[c.beforeFrame];
    std::vector<Press> presses;
    Rows rows;
    int shown = -1;  // the latest press with a label
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const TraceCall& c = calls[k];
        if (c.call.call != CallId::KeyDown) continue;
        Press p{x(c.time), c.call.note.empty() ? std::to_string(c.call.a) : c.call.note, acted(c),
                -1, -1};
        if (upAfter[k] < calls.size() && calls[upAfter[k]].beforeFrame > c.beforeFrame)
            p.barEnd = x(calls[upAfter[k]].time);
        if (!p.acted) p.label = messages::trf("%s (ignored)", p.label);
        // What changed after a frame's presses cannot be told apart between
        // them: each is marked as sharing the credit.
        if (p.acted && downsBefore[c.beforeFrame] > 1)
            p.label = messages::trf("%s (same frame)", p.label);
        p.textWidth = textWidth(p.label);
        const bool flip = p.x + p.textWidth + 8 > kWidth;
        p.row = flip ? rows.within(p.x - p.textWidth - 8, p.x + 4, kKeyRows)
                     : rows.within(p.x - 4, p.x + p.textWidth + 10, kKeyRows);
        if (p.row < 0 && shown >= 0) {
            Press& host = presses[static_cast<std::size_t>(shown)];
            ++host.more;
            host.moreActed += p.acted ? 1 : 0;
            rows.extend(
                host.row,
                host.x + textWidth(moreText(moreText(host.label, 99, true), 99, false)) + 10);
        }
        if (p.row >= 0) shown = static_cast<int>(presses.size());
        presses.push_back(std::move(p));
    }
    const double row = 11;
    const double height =
        std::max(40.0, 22 + row * static_cast<double>(std::max<std::size_t>(1, rows.count())));
    laneFrame(top, height, messages::tr("Keys"), messages::tr("acted, ignored"));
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
        if (p.more > 0) label = moreText(label, p.more, true);
        if (p.moreActed > 0) label = moreText(label, p.moreActed, false);
        const double yy = top + 20 + row * p.row;
        const bool flip = p.x + p.textWidth + 8 > kWidth;
        s_ << "<text x=\"" << num(flip ? p.x - 6 : p.x + 6) << "\" y=\"" << num(yy) << "\""
           << (flip ? " text-anchor=\"end\"" : "") << " font-size=\"11\" fill=\"" << fill << "\""
           << (p.acted ? "" : " font-style=\"italic\"") << ">" << escaped(label) << "</text>\n";
    }
    return height;
}

}  // namespace host::svg
