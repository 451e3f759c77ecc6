// A scenario's text: what the parser accepts and refuses as a time or a
// speed (dump's --from and --to read times by the same rules), and that
// what a writer of scenarios writes (convert, the desk cab's saved drive)
// the parser reads back as the same value.
#include "host/run/scenario_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/model/scenario.h"
#include "host/model/slots.h"
#include "host/run/runner.h"
#include "host/run/scenario_lines.h"

namespace host {
namespace {

// Turns a parser's outcome into a string that can be compared: the message of the ScenarioError it
// threw, or an empty string when it accepted the text. An exception of another type is not caught
// here, so it ends the calling test as a failure.
std::string refusal(std::string_view text, std::int64_t (*parse)(std::string_view)) {
    try {
        // The parsed value is dropped, since only whether the call throws matters here; the tests
        // check values with a second, direct call.
        parse(text);
    } catch (const ScenarioError& e) {
        return e.message;
    }
    return "";
}

// Gives parseTime the plain one-argument signature that refusal takes as a function pointer.
std::int64_t timeOf(std::string_view text) { return parseTime(text); }
// Lets refusal drive parseSpeed too: the float's bits are carried in an integer so that the
// signature matches. refusal drops the number, so no test depends on it.
std::int64_t speedBitsOf(std::string_view text) {
    const float v = parseSpeed(text);
    std::int32_t bits = 0;
    // Copying the bytes reads the float's bits without breaking the aliasing rules that a pointer
    // cast would.
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

// The one table of time texts; the parser's statements and dump's options
// both read times through parseTime.
struct TimeCase {
    const char* text;
    std::int64_t ms;      // when accepted
    const char* refusal;  // empty when accepted
};
// A malformed message quotes the number with its unit cut off, so "5 s" is reported as "5 " and
// "-infs" as "-inf", while a bare "ms" is quoted whole. The other two refusals quote the full
// text. The limit is in milliseconds whatever the unit: 2147483.647s is 2147483647 ms and still
// fits. 1.0005s would be 1000.5 ms, so it is refused, and 1e400 counts as malformed, not as out of
// range.
const TimeCase kTimes[] = {
    {"250ms", 250, ""},
    {"1.5s", 1500, ""},
    {"0.016s", 16, ""},
    {"16", 16, ""},
    {"0", 0, ""},
    {"-40ms", -40, ""},
    {"2147483647", 2147483647, ""},
    {"2147483.647s", 2147483647, ""},
    {"-2147483647", -2147483647, ""},
    {"nan", 0, "malformed time \"nan\""},
    {"inf", 0, "malformed time \"inf\""},
    {"-infs", 0, "malformed time \"-inf\""},
    {"0x10", 0, "malformed time \"0x10\""},
    {"+5", 0, "malformed time \"+5\""},
    {"", 0, "malformed time \"\""},
    {"ms", 0, "malformed time \"ms\""},
    {"5 s", 0, "malformed time \"5 \""},
    {"1,5s", 0, "malformed time \"1,5\""},
    {"1.5", 0, "time 1.5 is not a whole number of milliseconds"},
    {"1.0005s", 0, "time 1.0005s is not a whole number of milliseconds"},
    {"2147483648", 0, "time 2147483648 is out of the 32-bit millisecond range"},
    {"1e400", 0, "malformed time \"1e400\""},
};

TEST(ScenarioText, TimesAcceptedAndRefusedAlikeByParseAndStatements) {
    for (const TimeCase& c : kTimes) {
        // An accepted row has an empty refusal, which is also what refusal returns when nothing
        // was thrown, so one comparison serves both kinds of row.
        EXPECT_EQ(refusal(c.text, timeOf), c.refusal) << c.text;
        // The same text in a statement: refused with the same words, or the
        // frame at that time.
        const ParseResult r = parseScenario(
            "time " + quoteWord(c.text) + "\nframe " + quoteWord(c.text) + "\n", "t.scn");
        if (*c.refusal != '\0') {
            ASSERT_FALSE(r.errors.empty()) << c.text;
            EXPECT_EQ(r.errors.front(), std::string("t.scn:1: ") + c.refusal);
            continue;
        }
        // Refused rows have left the loop by now, so this call is not expected to throw.
        EXPECT_EQ(parseTime(c.text), c.ms) << c.text;
        ASSERT_TRUE(r.scenario) << c.text << ": " << r.errors.front();
        // Two statements but one action: the time statement adds none, so actions[0] below is the
        // frame.
        ASSERT_EQ(r.scenario->actions.size(), 1u);
        EXPECT_EQ(std::get<FrameAction>(r.scenario->actions[0].what).until, c.ms) << c.text;
    }
}

// The unit is optional but must be exactly km/h and follow the number directly: "12kmh" and "12
// km/h" are both refused, and so is the unit alone.
TEST(ScenarioText, SpeedsAcceptedAndRefused) {
    struct Case {
        const char* text;
        float kmh;
        bool accepted;
    } cases[] = {
        {"12", 12.0f, true},   {"12km/h", 12.0f, true},   {"-3.5", -3.5f, true},
        {"0.1", 0.1f, true},   {"1e-3km/h", 1e-3f, true}, {"nan", 0, false},
        {"infkm/h", 0, false}, {"0x10", 0, false},        {"km/h", 0, false},
        {"12kmh", 0, false},   {"12 km/h", 0, false},     {"", 0, false},
    };
    for (const Case& c : cases) {
        const std::string refused = refusal(c.text, speedBitsOf);
        if (!c.accepted) {
            // Looks for part of the message, not the whole. A text accepted by mistake fails here
            // too, because its refusal is empty and the search finds nothing.
            EXPECT_NE(refused.find("malformed speed"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_EQ(refused, "") << c.text;
        // The comparison is exact, so "0.1" has to give the very float 0.1f and not a neighbour of
        // it.
        EXPECT_EQ(parseSpeed(c.text), c.kmh) << c.text;
    }
}

TEST(ScenarioText, WrittenTimesSpeedsAndWordsReadBackTheSame) {
    // Both ways of writing a time have to survive the trip, at zero, below zero and at the two
    // ends of the accepted range.
    for (const std::int64_t ms : {0LL, 16LL, -1LL, 1500LL, 2147483647LL, -2147483647LL}) {
        EXPECT_EQ(parseTime(timeWord(ms)), ms);
        EXPECT_EQ(parseTime(timeText(ms)), ms) << timeText(ms);
    }
    // Values that a careless writer would lose: the sign of minus zero, a third with no finite
    // decimal form, the largest and the smallest positive float, and the float one step above 80,
    // which takes enough digits to be told from 80 itself.
    const float speeds[] = {0.0f,
                            -0.0f,
                            0.1f,
                            1.0f / 3.0f,
                            87.654321f,
                            -12.5f,
                            FLT_MAX,
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(80.0f, 81.0f)};
    for (const float v : speeds) {
        const float back = parseSpeed(speedText(v));
        // Bytes are compared because == holds 0.0 and -0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << speedText(v);
    }
    // Words that would fall apart if written bare: spaces inside or at an end, a tab, nothing at
    // all, or a # where a comment could begin. The last one is UTF-8 beyond ASCII.
    const char* const texts[] = {"plain",     "two words", "",       "a#b",  "#start",
                                 "tab\there", " lead",     "trail ", "km/h", "\xc3\xa9t\xc3\xa9"};
    for (const char* a : texts) {
        ASSERT_TRUE(sayable(a)) << a;
        // Each text is paired with each, itself included, giving 100 lines, so that a word's
        // closing is tested against whatever the next one opens with.
        for (const char* b : texts) {
            const std::vector<std::string> back = splitWords(quoteWord(a) + " " + quoteWord(b));
            EXPECT_EQ(back, (std::vector<std::string>{a, b})) << a << " | " << b;
        }
    }
    // A double quote, a line end and control characters cannot be put in a scenario word. The tab
    // is the exception, accepted in the list above.
    for (const char* unsayable : {"say \"hi\"", "bell\x07", "del\x7f", "line\nend"})
        EXPECT_FALSE(sayable(unsayable)) << unsayable;
}

TEST(ScenarioText, ValueWordsReadBackInEitherArray) {
    std::vector<std::int32_t> values = {0, 1, -5, 12345, 2};
    // Adds the numbers that have a sound command word, so the loop covers them in the panel array
    // as well. parseValue is not told the array, so whatever valueText writes must be readable
    // without it.
    for (const sound::Command& c : sound::kCommands) values.push_back(c.value);
    for (const Array array : {Array::panel, Array::sound}) {
        for (const std::int32_t v : values)
            EXPECT_EQ(parseValue(valueText(array, v)), v) << valueText(array, v);
    }
}

// A sound command is spelled one way, the one the scenario uses, in the
// message that reports an expectation's failure.
TEST(ScenarioText, FailureMessagesSpellSoundCommandsAsScenariosDo) {
    const slot::Info& cue = slot::kSound.front();
    for (const sound::Command& c : sound::kCommands) {
        const std::string text = "run 32ms\nexpect sound " + std::string(cue.alias) + " = " +
                                 std::string(c.word) + " never\n";
        ParseResult r = parseScenario(text, "t.scn");
        ASSERT_TRUE(r.scenario) << r.errors.front();
        // The trace is built by hand and no plugin runs: frame 0 ends at 16 ms, frame 1 at 32 ms,
        // and the slot takes the command's value at frame 1. A command other than 0 therefore
        // breaks "never" at 0.032s.
        Trace trace;
        trace.frames.push(0, 16, 0.0f, {});
        trace.frames.push(0, 32, 0.0f, {});
        trace.soundHistory[static_cast<std::size_t>(cue.slot)] = {{1, c.value}};
        const std::vector<std::string> failures = checkExpectations(*r.scenario, trace);
        ASSERT_EQ(failures.size(), 1u) << c.word;
        // A slot reads 0 before the plugin writes it: a 0 breaks "never" at once.
        const char* const at = c.value == 0 ? "0.016s" : "0.032s";
        EXPECT_EQ(failures[0], "t.scn:2: expected sound " + std::string(cue.alias) + " = " +
                                   std::string(c.word) + " never, got " + std::string(c.word) +
                                   " at " + at);
    }
}

// The statement a writer gives each call makes that call again.
TEST(ScenarioText, CallStatementsParseToTheirCall) {
    struct Case {
        CallId id;
        std::int32_t a, b;
    } cases[] = {
        {CallId::Load, 0, 0},           {CallId::Dispose, 0, 0},
        {CallId::SetVehicleSpec, 0, 0}, {CallId::Initialize, 2, 0},
        {CallId::SetPower, 4, 0},       {CallId::SetBrake, -1, 0},
        {CallId::SetReverser, 1, 0},    {CallId::KeyDown, 7, 0},
        {CallId::KeyUp, 99, 0},         {CallId::HornBlow, 1, 0},
        {CallId::DoorOpen, 0, 0},       {CallId::DoorClose, 0, 0},
        {CallId::SetSignal, 3, 0},      {CallId::SetBeaconData, 86, -2},
    };
    for (const Case& c : cases) {
        const std::string line = callStatement(c.id, c.a, c.b);
        const ParseResult r = parseScenario(line + "\nrun 16\n", "t.scn");
        ASSERT_TRUE(r.scenario) << line << ": " << r.errors.front();
        // The call is the first action because its line comes before the run. The reference points
        // into r, which has to outlive it.
        const auto& made = std::get<CallAction>(r.scenario->actions.front().what);
        EXPECT_EQ(callName(made.call), callName(c.id)) << line;
        // A statement without a space has no room for an argument, so a is then expected to read
        // back as 0.
        const bool hasArgument = line.find(' ') != std::string::npos;
        EXPECT_EQ(made.a, hasArgument ? c.a : 0) << line;
        EXPECT_EQ(made.b, c.b) << line;
    }
    EXPECT_EQ(callStatement(CallId::KeyDown, 7), "key down D");  // a key by its name
    // Elapse and GetPluginVersion have no statement: the writer gets an empty string for them.
    EXPECT_EQ(callStatement(CallId::Elapse, 0), "");
    EXPECT_EQ(callStatement(CallId::GetPluginVersion, 0), "");
}

// A settings file as lines: every value the plugin reads, back as the same
// text; a repeated key once, as first given; what no line can say, a comment.
TEST(ScenarioText, SettingLinesGiveBackWhatThePluginReads) {
    const std::string file =
        "[Door]\r\nclosetime=3000\r\nCloseTime=9999\r\nname=two words # not a comment\r\n"
        "empty=\r\nhash=#1\r\nquoted=say \"hi\"\r\n[Key Map]\r\nDoorL=D\r\n";
    const std::string lines = settingStatements(Verb::setting, "door.ini", file);
    EXPECT_NE(lines.find("# door.ini:7 cannot be a scenario line: quoted=say \"hi\"\n"),
              std::string::npos)
        << lines;
    const ParseResult r = parseScenario(lines + "run 16\n", "t.scn");
    ASSERT_TRUE(r.scenario) << lines << r.errors.front();
    std::vector<std::vector<std::string>> got;
    for (const SettingLine& s : r.scenario->pluginIni) got.push_back({s.section, s.key, s.value});
    // Compared in file order. CloseTime=9999 is absent because keys match without regard to case
    // and closetime came first; quoted is absent because it became a comment.
    const std::vector<std::vector<std::string>> want = {
        {"Door", "closetime", "3000"}, {"Door", "name", "two words # not a comment"},
        {"Door", "empty", ""},         {"Door", "hash", "#1"},
        {"Key Map", "DoorL", "D"},
    };
    EXPECT_EQ(got, want) << lines;
}

}  // namespace
}  // namespace host
