#include "host/model/trace_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace host {
namespace {

// Four frames writing two panel slots and one sound slot, with a call before
// the second and the fourth.
Trace recorded() {
    Trace t;
    TraceRecorder r(t);
    const std::int32_t panel5[] = {1, 1, 0, 0};
    const std::int32_t panel9[] = {0, 7, 7, 2};
    const std::int32_t sound3[] = {0, 0, 1, 1};
    for (int f = 0; f < 4; ++f) {
        if (f == 1 || f == 3) r.call(10 + f, f * 100, {CallId::KeyDown, f, 0, {}});
        r.panel()[5] = panel5[f];
        r.panel()[9] = panel9[f];
        r.sound()[3] = sound3[f];
        r.frame(20 + f, f * 100, 1.5f * static_cast<float>(f), Handles{f, 0, 0, 0});
    }
    return t;
}

TEST(TraceRecorder, AFrameHoldsWhatChangedAndEachSlotItsHistory) {
    const Trace t = recorded();
    ASSERT_EQ(t.frames.size(), 4u);
    EXPECT_EQ(t.frames[0].changes.size(), 1u);  // panel 5 set; the zeros are no change
    ASSERT_EQ(t.frames[1].changes.size(), 1u);
    EXPECT_EQ(t.frames[1].changes[0].slot, 9);
    EXPECT_EQ(t.frames[1].changes[0].before, 0);
    EXPECT_EQ(t.frames[1].changes[0].after, 7);
    EXPECT_EQ(t.frames[2].changes.size(), 2u);  // panel 5 off, sound 3 on
    EXPECT_EQ(t.frames[3].line, 23);
    EXPECT_EQ(t.frames[3].handles.brake, 3);
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[0].beforeFrame, 1u);
    EXPECT_EQ(t.calls[1].beforeFrame, 3u);
    EXPECT_EQ(t.valueAt(Array::panel, 9, 2), 7);
    EXPECT_EQ(t.valueAt(Array::sound, 3, 1), 0);
}

// What is left after a drop reads as the same drive from a later frame on:
// every slot's value at every frame kept, and the calls before each.
TEST(TraceRecorder, DroppingTheFrontKeepsTheRestAsItWas) {
    for (std::size_t drop = 0; drop <= 4; ++drop) {
        const Trace whole = recorded();
        Trace t = recorded();
        TraceRecorder r(t);
        const Trace front = r.dropFront(drop);
        EXPECT_EQ(front.frames.size(), drop);
        EXPECT_EQ(t.frames.size(), 4 - drop) << drop;
        EXPECT_EQ(front.calls.size() + t.calls.size(), 2u) << drop;
        for (const TraceCall& c : front.calls) EXPECT_LT(c.beforeFrame, drop);
        for (const TraceCall& c : t.calls)
            EXPECT_EQ(whole.frames[c.beforeFrame + drop].line, t.frames[c.beforeFrame].line);
        for (std::size_t f = 0; f < t.frames.size(); ++f) {
            EXPECT_EQ(t.frames[f].time, whole.frames[f + drop].time);
            for (const auto& [array, slot] :
                 {std::pair{Array::panel, 5}, std::pair{Array::panel, 9},
                  std::pair{Array::sound, 3}}) {
                EXPECT_EQ(t.valueAt(array, slot, f), whole.valueAt(array, slot, f + drop))
                    << "drop " << drop << ", frame " << f << ", slot " << slot;
            }
        }
        if (drop > 0) {
            EXPECT_TRUE(t.window);
        }
    }
}

struct Pushed {
    int line;
    std::int32_t time;
    float speed;
    Handles handles;
    std::vector<SlotChange> changes;
};

void expectSame(const FrameLog& log, const std::vector<Pushed>& want, std::size_t first,
                const char* what) {
    ASSERT_EQ(log.size(), want.size() - first) << what;
    auto same = [&](const TraceFrame& f, std::size_t i) {
        const Pushed& w = want[first + i];
        EXPECT_EQ(f.line, w.line) << what << " " << i;
        EXPECT_EQ(f.time, w.time) << what << " " << i;
        EXPECT_EQ(std::memcmp(&f.speed, &w.speed, sizeof f.speed), 0) << what << " " << i;
        EXPECT_EQ(std::memcmp(&f.handles, &w.handles, sizeof f.handles), 0) << what << " " << i;
        ASSERT_EQ(f.changes.size(), w.changes.size()) << what << " " << i;
        for (std::size_t c = 0; c < w.changes.size(); ++c) {
            EXPECT_EQ(f.changes[c].slot, w.changes[c].slot) << what << " " << i;
            EXPECT_EQ(f.changes[c].after, w.changes[c].after) << what << " " << i;
        }
    };
    auto check = [&](std::size_t i) { same(log[i], i); };
    // In order, as the reports read, and backwards and at random, as the
    // picture and the expectations' searches do.
    for (std::size_t i = 0; i < log.size(); ++i) check(i);
    for (std::size_t i = log.size(); i-- > 0;) check(i);
    // A frame, the one before it, the one after it: the live picture's walk.
    for (std::size_t i = 1; i + 1 < log.size(); ++i) check(i), check(i - 1), check(i + 1);
    std::minstd_rand pick(3);
    for (std::size_t n = 0; n < log.size(); ++n) check(pick() % log.size());
    // A cursor from the first frame, and from any, after look-ups elsewhere.
    for (std::size_t n = 0; n < 8 && n < log.size(); ++n) {
        const std::size_t from = n == 0 ? 0 : pick() % log.size();
        check(pick() % log.size());
        std::size_t i = from;
        for (FrameLog::Cursor c(log, from); !c.done(); c.next(), ++i) {
            ASSERT_EQ(c.index(), i) << what;
            same(*c, i);
        }
        EXPECT_EQ(i, log.size()) << what;
    }
}

// Frames kept as stretches read back as they were given, whatever breaks a
// stretch: another line, a step that changes, a time that goes back or
// wraps, a speed that ramps, holds, is -0 or NaN; handles and slot changes
// on any frame.
TEST(FrameLog, EveryFrameReadsBackAsItWasGiven) {
    const float speeds[] = {0.0f,  -0.0f, 40.0f, std::numeric_limits<float>::quiet_NaN(),
                            12.5f, 1e30f, -3.0f};
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::minstd_rand random(seed);
        auto below = [&](unsigned n) { return static_cast<int>(random() % n); };
        std::vector<Pushed> want;
        FrameLog log;
        std::int32_t time = seed % 3 == 0 ? big - 500 : -1000;
        std::int32_t step = 16;
        float speed = 0.0f;
        int line = 1;
        Handles h{};
        for (int i = 0; i < 400; ++i) {
            switch (below(12)) {
                case 0:
                    line += 1;
                    break;
                case 1:
                    step = below(3) == 0 ? 0 : 1 + below(40);
                    break;
                case 2:
                    time = below(2)
                               ? std::numeric_limits<std::int32_t>::min() + below(50)
                               : static_cast<std::int32_t>(static_cast<std::uint32_t>(time) -
                                                           static_cast<std::uint32_t>(below(100)));
                    break;
                case 3:
                    speed = speeds[below(7)];
                    break;
                case 4:
                    h.power = below(5);
                    break;
                default:
                    break;
            }
            // A ramp for a while, as `run ... from ... to` gives.
            if (below(4) == 0) speed += 0.1f * static_cast<float>(below(5));
            time = static_cast<std::int32_t>(static_cast<std::uint32_t>(time) +
                                             static_cast<std::uint32_t>(step));
            Pushed p{line, time, speed, h, {}};
            if (below(5) == 0) p.changes.push_back({Array::panel, below(256), 0, below(3)});
            if (below(9) == 0) p.changes.push_back({Array::sound, below(256), 0, -1});
            log.push(p.line, p.time, p.speed, p.handles, p.changes);
            want.push_back(std::move(p));
        }
        expectSame(log, want, 0, "pushed");
        const std::size_t cut = 1 + static_cast<std::size_t>(below(398));
        expectSame(log.slice(cut, log.size()), want, cut, "sliced");
        FrameLog moved = log.slice(0, log.size());
        moved.subtractTime(time);
        for (Pushed& p : want)
            p.time = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.time) -
                                               static_cast<std::uint32_t>(time));
        expectSame(moved, want, 0, "moved");
    }
}

}  // namespace
}  // namespace host
