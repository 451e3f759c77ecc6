// What a picture and a lint cost against the size of their input: twice the
// input must take about twice the time (under three times), where a cost
// that grows with the square takes four. The inputs are large enough that a
// draw or a lint takes tenths of a second, and the least of seven runs
// counts, in the processor's time, since the machine's other work only adds
// to it.
// Not run under Valgrind (the label "cost"): other tests check the same code
// for memory errors, and a timing there says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>

#include "abi/slots.h"
#include "host/lint/lint.h"
#include "host/report/svg.h"

namespace host {
namespace {

// The least time of each of `once` and `twice`, in seconds of the
// processor's time, over seven rounds that run one after the other, so that
// both meet the same load on the machine.
struct Costs {
    double once = 1e9;
    double twice = 1e9;
    double ratio() const { return twice / once; }
};
Costs leastSeconds(const std::function<void()>& once, const std::function<void()>& twice) {
    Costs c;
    auto time = [](const std::function<void()>& work) {
        const std::clock_t start = std::clock();
        work();
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    for (int round = 0; round < 7; ++round) {
        c.once = std::min(c.once, time(once));
        c.twice = std::min(c.twice, time(twice));
    }
    return c;
}

// `n` frames at one moment (and one a second later), crowded with what the
// lanes draw: in every frame a key pressed (never let go, one of four), the
// shut cue played or stopped, a beacon, and an expectation. Every label
// falls on one spot, so each kind takes as many rows as it has labels.
Trace crowdedDrive(std::size_t n) {
    Trace t;
    t.title = "crowded";
    t.scenarioFile = "c.scn";
    t.pluginFile = "doorctl.so";
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t time = i + 1 == n ? 1000 : 0;
        const bool on = i % 2 == 0;
        const SlotChange change{Array::sound, slot::kShut, on ? sound::kStop : sound::kPlayOnce,
                                on ? sound::kPlayOnce : sound::kStop};
        t.soundHistory[slot::kShut].push_back({i, on ? sound::kPlayOnce : sound::kStop});
        t.frames.push(1, time, 0.0f, {}, {&change, 1});
        t.calls.push_back({2, i, time, {CallId::KeyDown, static_cast<std::int32_t>(i % 4), 0, ""}});
        t.calls.push_back(
            {3, i, time, {CallId::SetBeaconData, 87, static_cast<std::int32_t>(i), ""}});
        t.checks.push_back({static_cast<int>(4 + i), "power = 3", i, i, i % 3 == 0});
    }
    return t;
}

void draw(const Trace& t) {
    std::ostringstream out;
    writeSvg(out, t);
    EXPECT_GT(out.str().size(), t.frames.size()) << "nothing drawn";
}

// Every lane costs what its events do, no more: twice the events take about
// twice the time, where a search per press or a walk over every label row
// (as the key lane and the label rows once did) takes four times as long.
TEST(Cost, APictureOfTwiceTheEventsTakesAboutTwiceTheTime) {
    const Trace once = crowdedDrive(10000);
    const Trace twice = crowdedDrive(20000);
    const Costs c = leastSeconds([&] { draw(once); }, [&] { draw(twice); });
    EXPECT_LT(c.ratio(), 3.0) << c.once << " s for 10000 frames, " << c.twice << " s for 20000";
    std::printf("drawn in %.3f s for 10000 frames, %.3f s for 20000\n", c.once, c.twice);
}

// A settings file of `lines` lines of every kind the lint judges: known
// keys with bad values, keys given twice, misspelt and misplaced keys (each
// with its nearest name), repeated and unknown sections, slot keys, broken
// headers and long lines; past the listed findings, most are only counted.
std::string oddSettings(std::size_t lines) {
    static const char* const kinds[] = {
        "closetime=5000ms",
        "DoorNum=99999999999",
        "DoorL=d",
        "Doorl=D",
        "DoorR=F",
        "DoorR=B1",
        "Moving=256",
        "[Panel]",
        "DoorsShut=20",
        "DoorsShut=21",
        "Movng=30",
        "[Sound]",
        "Depart=95",
        "[Keys]",
        "x=1",
        "[DATA]",
        "closetime=600",
        "[DATA",
        "# comment=1",
        "; a comment",
        "ReOpen=C1 ; re-open",
        "[Key]",
        "DoorCar=D",
        "DoorC=E",
    };
    std::string text = "[DATA]\n";
    for (std::size_t i = 0; i < lines; ++i) {
        text += kinds[i % std::size(kinds)];
        if (i % 97 == 0) text += std::string(500, 'x');
        text += "\n";
    }
    return text;
}

// The lint of a file twice as long takes about twice as long.
TEST(Cost, ALintOfTwiceTheLinesTakesAboutTwiceTheTime) {
    const std::string once = oddSettings(400000);
    const std::string twice = oddSettings(800000);
    std::size_t findings = 0;
    const Costs c = leastSeconds([&] { findings = lintSettings(once).size(); },
                                 [&] { findings = lintSettings(twice).size(); });
    EXPECT_GT(findings, kListedFindings) << "the file has findings of every kind";
    EXPECT_LT(c.ratio(), 3.0) << c.once << " s for " << once.size() << " bytes, " << c.twice
                              << " s for twice";
    std::printf("linted in %.3f s for %zu bytes, %.3f s for twice\n", c.once, once.size(), c.twice);
}

}  // namespace
}  // namespace host
