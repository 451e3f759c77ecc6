// What a scenario run saw: every frame the plugin computed, every call the
// host made, and each slot's history, so that expectations, the printed
// timeline and the picture all read the same record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "abi/records.h"
#include "host/model/scenario.h"
#include "host/model/slots.h"

namespace host {

struct SlotChange {
    Array array;
    int slot;
    std::int32_t before;
    std::int32_t after;
};

// A frame as the reports read it. `changes` points into the FrameLog it
// came from, and lasts as long as that log is not changed.
struct TraceFrame {
    int line;
    std::int32_t time;
    float speed;
    Handles handles;
    std::span<const SlotChange> changes;
};

// The frames of a run kept as what changes, so that a long drive costs
// memory for what happens in it, not for its length: stretches of frames
// one step apart from one line at one speed (a ramp's speeds listed, four
// bytes a frame), the handles where they change and the slots where they
// change. Read in order (as every report reads it) a frame costs a few
// comparisons; at random, a binary search.
class FrameLog {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TraceFrame;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TraceFrame;
        Iterator() = default;
        Iterator(const FrameLog* log, std::size_t i) : log_(log), i_(i) {}
        TraceFrame operator*() const { return (*log_)[i_]; }
        TraceFrame operator[](difference_type n) const {
            return (*log_)[static_cast<std::size_t>(static_cast<difference_type>(i_) + n)];
        }
        Iterator& operator++() { return ++i_, *this; }
        Iterator operator++(int) { return {log_, i_++}; }
        Iterator& operator--() { return --i_, *this; }
        Iterator operator--(int) { return {log_, i_--}; }
        Iterator& operator+=(difference_type n) {
            i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
        friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
        friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.i_ <=> b.i_; }

    private:
        const FrameLog* log_ = nullptr;
        std::size_t i_ = 0;
    };

    // Reads the frames in order from one of them, a few instructions a frame
    // where a look-up by index costs a hundred: for the loops that read every
    // frame of a stretch, as the live picture does each redraw.
    class Cursor {
    public:
        Cursor(const FrameLog& log, std::size_t first);
        bool done() const { return i_ >= log_->size_; }
        std::size_t index() const { return i_; }
        const TraceFrame& operator*() const { return frame_; }
        const TraceFrame* operator->() const { return &frame_; }
        void next();

    private:
        void enterStretch();
        const FrameLog* log_;
        std::size_t i_, stretch_ = 0, handles_ = 0, changed_ = 0;
        TraceFrame frame_{};
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TraceFrame operator[](std::size_t i) const;
    TraceFrame front() const { return (*this)[0]; }
    TraceFrame back() const { return (*this)[size_ - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

    void push(int line, std::int32_t time, float speed, const Handles& handles,
              std::span<const SlotChange> changes = {});
    void push(const TraceFrame& f) { push(f.line, f.time, f.speed, f.handles, f.changes); }
    // `ms` taken from every frame's time (the live picture's "seconds ago").
    void subtractTime(std::int32_t ms);
    // Frames [first, last) as a log of their own.
    FrameLog slice(std::size_t first, std::size_t last) const;

private:
    static constexpr std::size_t kConstant = static_cast<std::size_t>(-1);
    struct Stretch {
        std::size_t first;  // index of its first frame
        std::size_t count;
        int line;
        std::int32_t time;   // its first frame's
        std::int32_t step;   // from one of its frames to the next (0 while it has one)
        float speed;         // every frame's, when `speeds` is kConstant
        std::size_t speeds;  // else where its frames' speeds begin in speeds_
    };
    struct HandlesFrom {
        std::size_t frame;
        Handles handles;
    };
    struct ChangesAt {
        std::size_t frame;
        std::size_t first;  // in changes_
    };

    std::size_t stretchOf(std::size_t i) const;

    std::vector<Stretch> stretches_;
    std::vector<float> speeds_;
    std::vector<HandlesFrom> handles_;
    std::vector<ChangesAt> changed_;
    std::vector<SlotChange> changes_;
    std::size_t size_ = 0;
    // Where the last look-up landed: reading in order starts there.
    mutable std::size_t stretchHint_ = 0, handlesHint_ = 0, changedHint_ = 0;
    // The frame the last look-up returned, for the same frame asked again or
    // the next one, as the reports ask field by field in order.
    TraceFrame next(std::size_t i) const;
    TraceFrame frame(const Stretch& s, std::size_t i) const;
    mutable std::size_t lastIndex_ = kConstant;
};

struct TraceCall {
    int line = 0;                 // 0 for calls the host makes by itself
    std::size_t beforeFrame = 0;  // index of the frame that follows the call
    std::int32_t time = 0;
    CallAction call;
};

// An expectation of the scenario with its verdict, for the picture.
struct CheckedExpectation {
    int line;
    std::string text;
    std::size_t first;  // the frames it looked at, inclusive
    std::size_t last;
    bool met;
    bool checked = true;  // false: on a meaning the settings write nowhere
};

struct Trace {
    std::string title;
    std::string scenarioFile;
    std::string pluginFile;
    bool window = false;  // a part of a longer run, from a frame after its first
    // Where the plugin's settings file had it write each meaning: the names
    // every report gives the slots.
    SlotMap slots = kDefaultSlots;
    FrameLog frames;
    std::vector<TraceCall> calls;
    std::vector<CheckedExpectation> checks;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kPanelSize> panelHistory;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kSoundSize> soundHistory;

    // The slot's value after frame `frame` (0 before the plugin wrote it).
    std::int32_t valueAt(Array array, int slot, std::size_t frame) const;
};

}  // namespace host
