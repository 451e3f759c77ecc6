#include "host/model/trace_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace host
