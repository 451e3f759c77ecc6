/*
 * Stores a run's frames as what changes and rebuilds a frame on request. push() extends or opens a
 * stretch, which gives line, time and speed, and adds to separate lists of handles and slot
 * changes only where there is something new. Reading finds the entries that apply to the frame,
 * and frame() puts them together. operator[] keeps its positions in mutable hints, so even const
 * reads change the log and need outside locking between threads. A Cursor uses those hints once,
 * to start, and then keeps positions of its own.
 */
#include "host/model/trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// A float's bits, for comparisons that tell -0 from 0 and a NaN from a number.
std::uint32_t bitsOf(float f) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

namespace host {

std::int32_t Trace::valueAt(Array array, int slot, std::size_t frame) const {
    const auto& history =
        (array == Array::panel ? panelHistory : soundHistory)[static_cast<std::size_t>(slot)];
    // upper_bound finds the first change later than the frame, so the entry before it is in force:
    // with changes (3, 1) and (7, 0), frame 5 reads 1, frame 7 reads 0, and frame 2 has no earlier
    // entry and reads 0.
    const auto after =
        std::upper_bound(history.begin(), history.end(), frame,
                         [](std::size_t f, const auto& entry) { return f < entry.first; });
    return after == history.begin() ? 0 : std::prev(after)->second;
}

std::size_t FrameLog::stretchOf(std::size_t i) const {
    auto holds = [&](std::size_t s) {
        return s < stretches_.size() && stretches_[s].first <= i &&
               i - stretches_[s].first < stretches_[s].count;
    };
    // Reports read in order, often a frame back or ahead: the neighbours first.
    if (holds(stretchHint_)) return stretchHint_;
    if (holds(stretchHint_ + 1)) return ++stretchHint_;
    if (stretchHint_ > 0 && holds(stretchHint_ - 1)) return --stretchHint_;
    const auto after =
        std::upper_bound(stretches_.begin(), stretches_.end(), i,
                         [](std::size_t f, const Stretch& s) { return f < s.first; });
    // The first stretch starts at frame 0, so for a stored frame at least one stretch begins at or
    // before i and the subtraction cannot go below zero.
    return stretchHint_ = static_cast<std::size_t>(after - stretches_.begin()) - 1;
}

// Works only for lastIndex_ or the frame after it, since each hint moves at most one entry. One is
// enough: a stretch holds at least one frame, and push() adds at most one handles entry and one
// changes entry per frame.
TraceFrame FrameLog::next(std::size_t i) const {
    const Stretch* s = &stretches_[stretchHint_];
    if (i - s->first >= s->count) s = &stretches_[++stretchHint_];
    if (handlesHint_ + 1 < handles_.size() && handles_[handlesHint_ + 1].frame <= i) ++handlesHint_;
    if (changedHint_ < changed_.size() && changed_[changedHint_].frame < i) ++changedHint_;
    lastIndex_ = i;
    return frame(*s, i);
}

// i must be below size(). The distance to lastIndex_ is unsigned, so a step backwards wraps to a
// huge number and takes the full look-up below, which sets all three hints afresh.
TraceFrame FrameLog::operator[](std::size_t i) const {
    // The hints stand at lastIndex_: that frame again, or the next, is a step.
    if (i < size_ && lastIndex_ != kConstant && i - lastIndex_ <= 1) return next(i);
    const Stretch& s = stretches_[stretchOf(i)];
    auto handlesHold = [&](std::size_t h) {
        return h < handles_.size() && handles_[h].frame <= i &&
               (h + 1 == handles_.size() || handles_[h + 1].frame > i);
    };
    if (!handlesHold(handlesHint_)) {
        if (handlesHold(handlesHint_ + 1)) {
            ++handlesHint_;
        } else if (handlesHint_ > 0 && handlesHold(handlesHint_ - 1)) {
            --handlesHint_;
        } else {
            const auto after =
                std::upper_bound(handles_.begin(), handles_.end(), i,
                                 [](std::size_t f, const HandlesFrom& h) { return f < h.frame; });
            handlesHint_ = static_cast<std::size_t>(after - handles_.begin()) - 1;
        }
    }

    // The first frame with changes at or after i.
    auto firstFrom = [&](std::size_t c) {
        // c may equal changed_.size(), which means that no frame from i on has changes.
        return c <= changed_.size() && (c == changed_.size() || changed_[c].frame >= i) &&
               (c == 0 || changed_[c - 1].frame < i);
    };
    if (!firstFrom(changedHint_)) {
        if (firstFrom(changedHint_ + 1)) {
            ++changedHint_;
        } else if (changedHint_ > 0 && firstFrom(changedHint_ - 1)) {
            --changedHint_;
        } else {
            const auto at =
                std::lower_bound(changed_.begin(), changed_.end(), i,
                                 [](const ChangesAt& c, std::size_t f) { return c.frame < f; });
            changedHint_ = static_cast<std::size_t>(at - changed_.begin());
        }
    }
    lastIndex_ = i;
    return frame(s, i);
}

// Frame i of stretch s, with the handles' and the changes' hints at it.
TraceFrame FrameLog::frame(const Stretch& s, std::size_t i) const {
    const std::size_t k = i - s.first;
    // Modulo 2^32, as subtractTime() moved the first frame's time.
    const auto time = static_cast<std::int32_t>(static_cast<std::int64_t>(s.time) +
                                                static_cast<std::int64_t>(k) * s.step);
    const float speed = s.speeds == kConstant ? s.speed : speeds_[s.speeds + k];
    std::span<const SlotChange> changes;
    if (changedHint_ < changed_.size() && changed_[changedHint_].frame == i) {
        const std::size_t first = changed_[changedHint_].first;
        // An entry stores only where its changes begin; they end where the next entry's begin, or
        // at the end of changes_ for the last one.
        const std::size_t end =
            changedHint_ + 1 < changed_.size() ? changed_[changedHint_ + 1].first : changes_.size();
        changes = std::span<const SlotChange>(changes_.data() + first, end - first);
    }
    return {s.line, time, speed, handles_[handlesHint_].handles, changes};
}

FrameLog::Cursor::Cursor(const FrameLog& log, std::size_t first) : log_(&log), i_(first) {
    if (done()) return;
    const TraceFrame f = log[first];  // leaves the log's hints at this frame
    frame_ = f;
    stretch_ = log.stretchHint_;
    handles_ = log.handlesHint_;
    // The cursor's changed_ is the next entry to hand out, while the log's hint stays on the
    // current frame's entry, so a frame with changes puts the cursor one further.
    changed_ = log.changedHint_ + (f.changes.empty() ? 0 : 1);
}

void FrameLog::Cursor::enterStretch() {
    const Stretch& s = log_->stretches_[stretch_];
    frame_.line = s.line;
    frame_.time = s.time;
}

void FrameLog::Cursor::next() {
    // Past the end frame_ still holds the last frame read, so loops must ask done() before using
    // it.
    if (++i_ >= log_->size_) return;
    const FrameLog& log = *log_;
    const Stretch* s = &log.stretches_[stretch_];
    if (i_ - s->first >= s->count) {
        s = &log.stretches_[++stretch_];
        enterStretch();
    } else {
        // Modulo 2^32, as operator[] reads it.
        frame_.time = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame_.time) +
                                                static_cast<std::uint32_t>(s->step));
    }
    frame_.speed = s->speeds == kConstant ? s->speed : log.speeds_[s->speeds + (i_ - s->first)];
    if (handles_ + 1 < log.handles_.size() && log.handles_[handles_ + 1].frame == i_)
        frame_.handles = log.handles_[++handles_].handles;
    // Changes belong to a single frame, unlike handles, which stay in force until their next
    // entry.
    frame_.changes = {};
    if (changed_ < log.changed_.size() && log.changed_[changed_].frame == i_) {
        const std::size_t from = log.changed_[changed_].first;
        const std::size_t end =
            ++changed_ < log.changed_.size() ? log.changed_[changed_].first : log.changes_.size();
        frame_.changes = std::span<const SlotChange>(log.changes_.data() + from, end - from);
    }
}

void FrameLog::push(int line, std::int32_t time, float speed, const Handles& handles,
                    std::span<const SlotChange> changes) {
    const std::size_t i = size_++;
    // The first frame always adds an entry, so frame() has handles to return for every stored
    // frame.
    if (handles_.empty() || std::memcmp(&handles_.back().handles, &handles, sizeof handles) != 0)
        handles_.push_back({i, handles});
    if (!changes.empty()) {
        changed_.push_back({i, changes_.size()});
        changes_.insert(changes_.end(), changes.begin(), changes.end());
    }
    if (!stretches_.empty() && stretches_.back().line == line) {
        Stretch& s = stretches_.back();
        // The second frame sets the step: times 16 and 32 give 16, and a third frame fits only at
        // 16 + 2 * 16 = 48. One at 50 opens a new stretch.
        const std::int64_t step = s.count == 1 ? static_cast<std::int64_t>(time) - s.time : s.step;
        const bool onStep =
            step >= std::numeric_limits<std::int32_t>::min() &&
            step <= std::numeric_limits<std::int32_t>::max() &&
            static_cast<std::int64_t>(s.time) + static_cast<std::int64_t>(s.count) * step == time;
        // Bit for bit: a -0 or a NaN speed is read back as it was given.
        const float last = s.speeds == kConstant ? s.speed : speeds_.back();
        const bool same = bitsOf(last) == bitsOf(speed);
        if (onStep && s.speeds == kConstant && (same || s.count == 1)) {
            // Only a second frame can turn a constant stretch into a listed one. Speeds 10 and
            // then 12 are both written to speeds_, and s.speeds is the index of the 10.
            if (!same) {
                s.speeds = speeds_.size();
                speeds_.push_back(s.speed);
                speeds_.push_back(speed);
            }
            s.step = static_cast<std::int32_t>(step);
            ++s.count;
            return;
        }
        // A listed stretch ends where the speed holds: what follows is constant.
        if (onStep && s.speeds != kConstant && !same) {
            // Only the newest stretch grows, so its speeds lie together in speeds_ and frame k's
            // is at s.speeds + k.
            speeds_.push_back(speed);
            s.step = static_cast<std::int32_t>(step);
            ++s.count;
            return;
        }
    }
    stretches_.push_back({i, 1, line, time, 0, speed, kConstant});
}

// Frames take their times from their stretch's start, so moving the starts moves them all. The
// unsigned arithmetic wraps where a signed overflow would be undefined.
void FrameLog::subtractTime(std::int32_t ms) {
    for (Stretch& s : stretches_)
        s.time = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.time) -
                                           static_cast<std::uint32_t>(ms));
}

FrameLog FrameLog::slice(std::size_t first, std::size_t last) const {
    FrameLog out;
    // Pushing the frames again numbers them from 0 and copies their changes, so the new log does
    // not point into this one. A `last` beyond the end stops at the final frame.
    for (Cursor c(*this, first); c.index() < last && !c.done(); c.next()) out.push(*c);
    return out;
}

}  // namespace host
