/*
 * Checks the strings that verdicts() returns against a plain reference, walked(), over generated
 * scenarios. Each round builds one trace and 40 expectations on it, then compares the two results
 * index by index. An empty string means the expectation holds; otherwise the whole message must
 * match, so a change of wording has to be made in walked() too.
 */
#include <gtest/gtest.h>

#include <random>

#include "host/run/runner.h"

namespace host {
namespace {

// Frame by frame, the plain way: what each verdict must equal.
std::string walked(const Expectation& e, const Trace& t) {
    auto value = [&](std::size_t f) {
        if (e.target == Target::panel) return t.valueAt(Array::panel, e.slot, f);
        if (e.target == Target::power) return t.frames[f].handles.power;
        return t.frames[f].handles.brake;
    };
    auto text = [&](std::int32_t v) {
        return e.target == Target::panel ? panelValueText(v) : std::to_string(v);
    };
    // With equal false the test is inverted: for value 2, a frame holding 2 fails and one holding
    // 0 matches.
    auto matches = [&](std::size_t f) { return (value(f) == e.value) == e.equal; };
    auto at = [&](std::size_t f) { return "at " + secondsText(t.frames[f].time) + "s"; };
    switch (e.quantifier) {
        case Quantifier::latest:
        case Quantifier::at:
            return matches(e.first) ? "" : text(value(e.first)) + " (frame " + at(e.first) + ")";
        case Quantifier::always:
        case Quantifier::never:
            for (std::size_t f = e.first; f <= e.last; ++f) {
                // The first offending frame ends the walk: a mismatch under always, a match under
                // never.
                if (matches(f) != (e.quantifier == Quantifier::always))
                    return text(value(f)) + " " + at(f);
            }
            return "";
        default: {
            int n = 0;
            std::string where;
            for (std::size_t f = e.first; f <= e.last; ++f) {
                if (!matches(f)) continue;
                // Counting goes on past the five listed times, since the total decides the
                // verdict.
                if (++n <= 5)
                    where += (where.empty() ? "" : ", ") + secondsText(t.frames[f].time) + "s";
            }
            if (e.quantifier == Quantifier::exactly ? n == e.count : n >= e.count) return "";
            // Seven matches give "7 frames", five times and ", ..."; none gives a bare "0 frames".
            return std::to_string(n) + (n == 1 ? " frame" : " frames") +
                   (where.empty() ? "" : " (at " + where + (n > 5 ? ", ..." : "") + ")");
        }
    }
}

// Random traces with few values, so that runs, repeats and windows that start
// or end inside a run all occur, and random expectations over them.
TEST(Expectations, VerdictsEqualAFrameByFrameWalk) {
    // The fixed seed repeats the same cases on every run, so a reported round and case can be
    // reproduced.
    std::minstd_rand random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200; ++round) {
        Trace t;
        const std::size_t frames = 1 + static_cast<std::size_t>(below(60));
        std::int32_t lamp = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            TraceFrame frame{};
            frame.time = static_cast<std::int32_t>(16 * f);
            // Three times in four the previous frame's power is kept, which forms runs; frame 0
            // has no predecessor and takes 0.
            frame.handles.power =
                below(4) == 0 ? below(3) : (f ? t.frames.back().handles.power : 0);
            frame.handles.brake = below(3);
            t.frames.push(frame);
            if (below(3) == 0 && below(3) != lamp) {
                // Both branches change the value (2 becomes 3 or 1), so each history entry is a
                // real change.
                lamp = below(3) == 0 ? lamp + 1 : 1 - lamp % 2;
                t.panelHistory[20].emplace_back(f, lamp);
            }
        }
        Scenario s;
        s.file = "t.scn";
        const Target targets[] = {Target::panel, Target::power, Target::brake};
        const Quantifier kinds[] = {Quantifier::latest, Quantifier::at,      Quantifier::always,
                                    Quantifier::never,  Quantifier::exactly, Quantifier::atLeast};
        for (int i = 0; i < 40; ++i) {
            Expectation e;
            e.line = i + 1;
            e.target = targets[below(3)];
            e.slot = 20;
            e.equal = below(3) != 0;
            e.value = below(3);
            e.quantifier = kinds[below(6)];
            e.count = below(8);
            e.first = static_cast<std::size_t>(below(static_cast<int>(frames)));
            // The window stays inside the trace: with 10 frames and first 7, last is at most 9.
            e.last = e.first + static_cast<std::size_t>(below(static_cast<int>(frames - e.first)));
            // walked() looks only at first for these two, so the window is a single frame.
            if (e.quantifier == Quantifier::latest || e.quantifier == Quantifier::at)
                e.last = e.first;
            s.expectations.push_back(e);
        }
        const std::vector<std::string> got = verdicts(s, t);
        ASSERT_EQ(got.size(), s.expectations.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], walked(s.expectations[i], t)) << "round " << round << ", case " << i;
    }
}

}  // namespace
}  // namespace host
