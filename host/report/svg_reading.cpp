// What the picture reads back from the trace: door counts, closings and
// re-opens, whether a press acted, which lamps change, and how each cue is
// drawn. All of it comes from the cues and lamps the plugin sent, so the
// picture shows what a cab would show, not what the plugin keeps inside.
#include <algorithm>
#include <span>

#include "host/report/svg_picture.h"
#include "po/messages.h"

namespace host::svg {
namespace {

constexpr CueStyle kCues[] = {
    {slot::kDepart, colour::kNeutral, false},  {slot::kStopCue, colour::kNeutral, false},
    {slot::kOpenLeft, colour::kLeft, false},   {slot::kOpenRight, colour::kRight, false},
    {slot::kCloseLeft, colour::kLeft, true},   {slot::kCloseRight, colour::kRight, true},
    {slot::kShut, colour::kNeutral, false},    {slot::kRelease, colour::kNeutral, false},
    {slot::kSwitch, colour::kNeutral, false},  {slot::kModeSwitch, colour::kNeutral, false},
    {slot::kDelayed, colour::kNeutral, false},
};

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

}  // namespace

const CueStyle* cueStyle(int home) {
    for (const CueStyle& c : kCues) {
        if (c.slot == home) return &c;
    }
    return nullptr;
}

std::string shortName(Array array, int home) {
    const SlotInfo* info = slotInfo(array, home, kDefaultSlots);
    return info != nullptr ? shownLabel(*info) : std::string();
}

// The doors open at each frame, counted from the opening and closing cues.
std::vector<int> Picture::doorsOpen() const {
    const auto& f = trace_.frames;
    std::vector<int> open(f.size());
    int n = 0;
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
    }
    return open;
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
            const int cue = home(Array::sound, ch.slot);
            const bool close = cue == slot::kCloseLeft || cue == slot::kCloseRight;
            const bool open = cue == slot::kOpenLeft || cue == slot::kOpenRight;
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

// The lamps that change after the first frame and those written nowhere (all
// of them with --lamps on); none with --lamps off. By default slot.
std::vector<int> Picture::lampRows() const {
    std::vector<int> rows;
    if (options_.lamps == LampLane::off) return rows;
    for (const int s : kLamps) {
        // A lamp written nowhere keeps its row, saying so, unless lamps are off.
        if (at(Array::panel, s) == slotmap::kOff) {
            rows.push_back(s);
            continue;
        }
        const auto& history = trace_.panelHistory[static_cast<std::size_t>(at(Array::panel, s))];
        const bool changes =
            std::any_of(history.begin(), history.end(), [](const auto& e) { return e.first > 0; });
        if (changes || options_.lamps == LampLane::on) rows.push_back(s);
    }
    return rows;
}

bool Picture::acted(const TraceCall& press) const {
    if (press.beforeFrame >= trace_.frames.size()) return false;
    for (const SlotChange& ch : trace_.frames[press.beforeFrame].changes) {
        const auto& slots = ch.array == Array::panel ? std::span<const int>(kKeyPanel)
                                                     : std::span<const int>(kKeySound);
        if (ch.array == Array::sound && ch.after == sound::kLeave) continue;
        if (std::find(slots.begin(), slots.end(), home(ch.array, ch.slot)) != slots.end())
            return true;
    }
    return false;
}

}  // namespace host::svg
