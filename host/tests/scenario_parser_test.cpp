/*
 * Feeds small scenario texts to parseScenario and checks the frames, calls, expectation windows,
 * notes and errors that come back. Tests of good input go through parsed, which turns a parse
 * error into a test failure, and then flatten the actions with framesOf or callsOf or look at the
 * Scenario's own fields. Tests of bad input call parseScenario themselves and compare messages,
 * whose line numbers count from 1 in the text given as t.scn. Where a test needs a settings file,
 * it writes and closes the file before it parses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/load/temp_folder.h"
#include "host/model/scenario.h"
#include "os/input_file.h"

namespace host {
namespace {

Scenario parsed(const std::string& text) {
    ParseResult r = parseScenario(text, "t.scn");
    // EXPECT, not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one; a failed parse therefore goes on and yields an empty Scenario.
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    return r.scenario ? *r.scenario : Scenario{};
}

struct Frame {
    std::int64_t time;
    float speed;
};

// One FrameAction stands for count frames, whose time and speed come from the index k; here they
// become one list, so a test can index frames across statements.
std::vector<Frame> framesOf(const Scenario& s) {
    std::vector<Frame> out;
    for (const Action& a : s.actions) {
        if (const auto* f = std::get_if<FrameAction>(&a.what))
            for (std::size_t k = 0; k < f->count; ++k) out.push_back({f->time(k), f->speed(k)});
    }
    return out;
}

// Holds only the calls kept as actions; a start the host makes by itself shows in autoStart, not
// here.
std::vector<CallAction> callsOf(const Scenario& s) {
    std::vector<CallAction> out;
    for (const Action& a : s.actions) {
        if (const auto* c = std::get_if<CallAction>(&a.what)) out.push_back(*c);
    }
    return out;
}

TEST(ScenarioParser, RunEndsWithAFrameAtExactlyItsEnd) {
    // At the default 16 ms step the frames fall at 16, 32, 48, 64, 80 and 96; 112 would overshoot,
    // so the seventh frame is put at 100 itself.
    const auto f = framesOf(parsed("run 100ms\n"));
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f.front().time, 16);
    EXPECT_EQ(f[5].time, 96);
    EXPECT_EQ(f.back().time, 100);
}

TEST(ScenarioParser, StepUnitsRampsAndSingleFrames) {
    const auto f =
        framesOf(parsed("step 250ms\nframe 0\nrun 1s from 40 to 0\nframe\nuntil 2.5s at 12km/h\n"));
    // The frame at 0, four frames of the run at 250 to 1000 ms with speeds 30, 20, 10 and 0, the
    // bare frame one step later at 1250, and five from 1500 to 2500.
    ASSERT_EQ(f.size(), 1u + 4u + 1u + 5u);
    EXPECT_EQ(f[0].time, 0);
    EXPECT_FLOAT_EQ(f[1].speed, 30.0f);  // a quarter of the way down
    EXPECT_FLOAT_EQ(f[4].speed, 0.0f);
    EXPECT_EQ(f[5].time, 1250);
    EXPECT_FLOAT_EQ(f[5].speed, 0.0f);  // the ramp's end speed stays
    EXPECT_EQ(f[6].time, 1500);
    EXPECT_EQ(f.back().time, 2500);
    EXPECT_FLOAT_EQ(f.back().speed, 12.0f);
}

TEST(ScenarioParser, KeysByBindingFollowTheSettingsLayers) {
    struct Case {
        const char* settings;
        std::int32_t code;
    } cases[] = {
        {"", 7},                                              // default DoorL = D
        {"ats-ini Key DoorL B1\n", 3},                        // ./ATS.ini over the default
        {"ats-ini Key DoorL B1\nsetting Key DoorL A2\n", 2},  // the plugin's own file wins
        {"setting Key DoorL A2\nats-ini Key DoorL B1\n", 2},  // whatever the order of lines
        {"setting key doorl C2\n", 6},                        // names match regardless of case
    };
    for (const Case& c : cases) {
        // The statement names the binding DoorL, not a key, so the code that reaches KeyDown shows
        // which settings layer was used: 3 for B1, 2 for A2.
        const auto calls = callsOf(parsed(std::string(c.settings) + "key down DoorL\nrun 1s\n"));
        ASSERT_EQ(calls.size(), 1u) << c.settings;
        EXPECT_EQ(calls[0].call, CallId::KeyDown);
        EXPECT_EQ(calls[0].a, c.code) << c.settings;
    }
}

TEST(ScenarioParser, StartsItselfUnlessTheScenarioMakesEitherCall) {
    EXPECT_TRUE(parsed("run 1s\n").autoStart);
    EXPECT_FALSE(parsed("key down D\nInitialize\nrun 1s\n").autoStart);
    EXPECT_FALSE(parsed("SetVehicleSpec\nrun 1s\n").autoStart);
    // Said where it happens: calls or frames before the scenario's own start
    // meet a plugin the host has not set up. Load before it counts for
    // nothing; only the first of the two is the place.
    const struct {
        const char* text;
        int line;  // of the note, 0 for none
    } notes[] = {
        {"key down D\nInitialize\nrun 1s\n", 2},
        {"run 1s\nSetVehicleSpec\nInitialize\n", 2},
        {"load\nSetVehicleSpec\nInitialize\nrun 1s\n", 0},
        {"Initialize\nrun 1s\nSetVehicleSpec\n", 0},
        {"run 1s\n", 0},
    };
    for (const auto& c : notes) {
        const Scenario s = parsed(c.text);
        if (c.line == 0) {
            EXPECT_TRUE(s.notes.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(s.notes.size(), 1u) << c.text;
        EXPECT_EQ(s.notes[0].first, c.line) << c.text;
        EXPECT_NE(
            s.notes[0].second.find("the host makes no SetVehicleSpec and Initialize of its own"),
            std::string::npos)
            << s.notes[0].second;
    }
    // Load and Dispose: each the host's unless the scenario makes it.
    struct Case {
        const char* text;
        bool autoLoad, autoDispose;
    };
    // The two flags are independent, and the place of the statement does not matter: in the last
    // case a load after the first run still turns autoLoad off.
    for (const Case& c : {Case{"run 1s\n", true, true}, Case{"load\nrun 1s\n", false, true},
                          Case{"run 1s\ndispose\n", true, false},
                          Case{"run 1s\nload\nrun 1s\ndispose\n", false, false}}) {
        const Scenario s = parsed(c.text);
        EXPECT_EQ(s.autoLoad, c.autoLoad) << c.text;
        EXPECT_EQ(s.autoDispose, c.autoDispose) << c.text;
    }
}

TEST(ScenarioParser, ExpectationWindows) {
    // Windows are kept as indexes into all frames of the scenario, from 0 and with both ends
    // included. Each run of 1 s makes 63 frames, 62 at whole steps and one at its end, so the
    // first run is 0 to 62 and the second 63 to 125.
    const Scenario s = parsed(
        "run 1s\n"
        "run 1s\n"
        "expect power = 0 always\n"
        "expect power = 0 never from 0.5s to 1s\n"
        "expect sound shut = play-once at least 2 times from 0.5s\n"
        "expect panel 20 = on at 1.01s\n");
    ASSERT_EQ(s.expectations.size(), 4u);
    // With no window given, this expectation covers just the run before it.
    const Expectation& lastRun = s.expectations[0];
    EXPECT_EQ(lastRun.first, 63u);  // the second run's frames: 63 .. 125
    EXPECT_EQ(lastRun.last, 125u);
    const Expectation& between = s.expectations[1];
    EXPECT_EQ(between.quantifier, Quantifier::never);
    // 500 ms falls between the frames at 496 and 512 ms; the window starts at the first frame not
    // before it, and the frame at 512 has index 512 / 16 - 1 = 31.
    EXPECT_EQ(between.first, 31u);  // 512 ms
    EXPECT_EQ(between.last, 62u);   // 1000 ms
    const Expectation& atLeast = s.expectations[2];
    EXPECT_EQ(atLeast.quantifier, Quantifier::atLeast);
    EXPECT_EQ(atLeast.count, 2);
    EXPECT_EQ(atLeast.slot, 154);
    EXPECT_EQ(atLeast.last, 125u);  // to the current time
    const Expectation& at = s.expectations[3];
    EXPECT_EQ(at.first, 62u);  // the frame at or before 1010 ms
}

TEST(ScenarioParser, ErrorsNameFileAndLineAndNothingRuns) {
    struct Case {
        // A std::string and not a C string, since one case has a NUL inside, at which a C string
        // would end; that case passes its length of 8.
        std::string text;
        std::string message;
    } cases[] = {
        {"run 1s\nrnu 1s\n", "t.scn:2: unknown statement \"rnu\": did you mean \"run\"?"},
        {"press ReOpen\nrun 1s\n",
         "t.scn:1: ReOpen is bound to \"Z\" (by default), which names no key"},
        {"setting Key DoorR \"F ; right\"\npress DoorR\nrun 1s\n",
         "t.scn:2: DoorR is bound to \"F ; right\" by t.scn:1, which names no key"},
        {"ats-ini Key DoorL x\nsetting Key DoorR F\npress DoorL\nrun 1s\n",
         "t.scn:3: DoorL is bound to \"x\" by t.scn:1, which names no key"},
        {"press d\nrun 1s\n", "t.scn:1: unknown key \"d\": did you mean \"D\"?"},
        {"run 1s\nsetting DATA closetime 1\n",
         "t.scn:2: settings must come before the first call or frame"},
        {"run 1s\nexpect panel 20 = on at 5s\n",
         "t.scn:2: time 5.000s lies after the current time 1.000s"},
        {"expect power = 0\nrun 1s\n", "t.scn:1: no frame has run yet"},
        {"run 2s\nuntil 1s\n", "t.scn:2: time goes backwards"},
        {"step 0\nrun 1s\n", "t.scn:1: the frame step must be positive"},
        {"run 1.0005s\n", "t.scn:1: time 1.0005s is not a whole number of milliseconds"},
        {"run 1s\nexpect sound 154 = 1 3 tims\n", "t.scn:2: expected \"times\" after the count 3"},
        {"run 1s\nexpect sound 300 = 1\n", "t.scn:2: unknown slot 300"},
        {"run 1s\nexpect panel door-shut = on\n",
         "t.scn:2: unknown panel slot \"door-shut\": did you mean \"doors-shut\"?"},
        {"setting Key DoorL \"A1\nrun 1s\n", "t.scn:1: unterminated quoted text"},
        {"beacon 87 3000000000\nrun 1s\n",
         "t.scn:1: beacon value 3000000000 does not fit in 32 bits"},
        {"# nothing\n", "the scenario runs no frame"},
        {"run 1s\nexpect power = 0 from 0s to 0.5s\n",
         "t.scn:2: a window (from TIME to TIME) needs a quantifier before it: always, never, once, "
         "N times or at least N times, e.g. \"expect power = 0 always from 0s to 0.5s\""},
        {"settings-file no-such.ini\nrun 1s\n",
         "t.scn:1: no-such.ini: cannot read the settings file"},
        {"run 1s\nats-ini-file x.ini\n", "t.scn:2: settings must come before the first call"},
        // A control character is named where it is, not passed on in a word.
        {std::string("run\0 1s\n", 8),
         "t.scn:1: control character NUL (byte 0x00) at column 4: a scenario is plain text"},
        {"title \"\x1b[2J\"\nrun 1s\n", "t.scn:1: control character ESC (byte 0x1B) at column 8"},
        // A word of megabytes is cut in the message.
        {"run 1s\nexpect panel " + std::string(1 << 20, 'x') + " = on\n",
         "t.scn:2: unknown panel slot \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (1048576 "
         "bytes)\""},
        // 24 bytes that would be two billion frames: refused before any is kept.
        {"step 1ms\nuntil 2147483s\n",
         "t.scn:2: the scenario would run 2147483000 frames; a scenario runs at most " +
             std::to_string(kScenarioFrameLimit) + " (18.5 days at the default 16 ms step)"},
        {"step 1ms\nrun " + std::to_string(kScenarioFrameLimit - 1) + "ms\nframe\nframe\n",
         "t.scn:4: the scenario would run " + std::to_string(kScenarioFrameLimit + 1)},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseScenario(c.text, "t.scn");
        EXPECT_FALSE(r.scenario.has_value()) << c.text;
        ASSERT_FALSE(r.errors.empty()) << c.text;
        EXPECT_NE(r.errors.front().find(c.message), std::string::npos)
            << "got: " << r.errors.front();
    }
}

// Settings a run sets one at a time, each a pass over its file: both the
// lines and the author's file are bounded, and each refusal says so.
TEST(ScenarioParser, BoundsTheSettingsItSets) {
    std::string many;
    for (std::size_t i = 0; i <= kScenarioSettingLimit; ++i)
        many += "setting DATA k" + std::to_string(i) + " 1\n";
    const ParseResult lines = parseScenario(many + "run 1s\n", "t.scn");
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_EQ(lines.errors[0],
              "t.scn:1001: a scenario has at most 1000 setting and ats-ini lines: "
              "put the rest in a settings-file");

    TempFolder dir("doorctl-parser");
    const std::filesystem::path big = dir.path() / "big.ini";
    // The header line is 7 bytes and the filler 131072, which gives the 131079 in the message;
    // binary mode keeps the line feed one byte on Windows too.
    std::ofstream(big, std::ios::binary) << "[DATA]\n" << std::string(os::kRunSettingsLimit, ';');
    SettingsFiles given;
    given.pluginIni = big;
    const ParseResult file = parseScenario("run 1s\n", "t.scn", given);
    ASSERT_EQ(file.errors.size(), 1u);
    EXPECT_EQ(file.errors[0], big.string() +
                                  ": is 128.0 KB (131079 bytes); a settings file may be "
                                  "at most 128.0 KB (131072 bytes)");
}

// Calls are kept like frames, and a file of bad lines is not reported line
// by line for ever: both stay bounded, and the messages say so.
TEST(ScenarioParser, BoundsCallsAndErrors) {
    std::string horns;
    for (std::size_t i = 0; i <= kScenarioCallLimit; ++i) horns += "horn\n";
    const ParseResult calls = parseScenario(horns + "run 1s\n", "t.scn");
    ASSERT_EQ(calls.errors.size(), 1u);
    EXPECT_EQ(calls.errors[0], "t.scn:1000001: a scenario makes at most 1000000 calls: split it");

    std::string bad;
    for (int i = 0; i < 500; ++i) bad += "rnu 1s\n";
    const ParseResult errors = parseScenario(bad, "t.scn");
    ASSERT_EQ(errors.errors.size(), 101u);
    EXPECT_EQ(errors.errors[99].rfind("t.scn:100: unknown statement \"rnu\"", 0), 0u);
    EXPECT_EQ(errors.errors[100], "t.scn: stopped after 100 errors");
}

TEST(ScenarioParser, ReportsEveryBadLine) {
    const ParseResult r = parseScenario("run 1s\npress q\nbeacon x 1\nrun 1s at fast\n", "t.scn");
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].rfind("t.scn:2:", 0), 0u);
    EXPECT_EQ(r.errors[1].rfind("t.scn:3:", 0), 0u);
    EXPECT_EQ(r.errors[2].rfind("t.scn:4:", 0), 0u);
}

// A press the author's own file makes impossible names the file's line, and
// the settings are there for the run to lint even though the scenario fails.
TEST(ScenarioParser, AnImpossiblePressNamesTheAuthorsBinding) {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "scenario_parser_test_author.ini";
    {
        // The inner scope closes the stream, so the text is on disk before parseScenario opens the
        // file.
        std::ofstream out(ini, std::ios::binary);
        out << "; mine\r\n[Key]\r\nDoorC=E\r\nDoorL=a1\r\n";
    }
    SettingsFiles given;
    given.pluginIni = ini;
    const ParseResult r =
        parseScenario("setting DATA closetime 3000\nrun 1s\npress DoorL\n", "t.scn", given);
    // Removed before the first ASSERT, which on failure would leave the function and the file
    // behind; the parser has read it by now.
    std::filesystem::remove(ini);
    ASSERT_FALSE(r.scenario.has_value());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "t.scn:3: DoorL is bound to \"a1\" by " + ini.string() +
                               ":4, which names no key, so the scenario cannot press it");
    ASSERT_TRUE(r.settings.pluginIniFile.has_value());
    EXPECT_EQ(r.settings.pluginIni.size(), 1u);
    EXPECT_EQ(r.file, "t.scn");
    EXPECT_EQ(r.settings.bindings.at("DoorC").origin, ini.string() + ":3");
    EXPECT_EQ(r.settings.bindings.at("DoorR").origin, "");
}

}  // namespace
}  // namespace host
