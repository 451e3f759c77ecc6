// A scenario as text: how a line splits into words and how a text is quoted
// to stay one word, the statement words, and the times, speeds, numbers and
// values a statement takes, read and written by the same rules. The parser,
// the writers of scenarios (convert, the desk cab's saved drive) and dump's
// time options all go through here, so what one writes the other reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Why a word or a line cannot be read: the message, without file and line.
struct ScenarioError {
    std::string message;
};

// The statements, in the order the scenario guide lists them: a Verb and
// its word each.
#define DOORCTL_SCENARIO_VERBS(X)       \
    X(title, "title")                   \
    X(step, "step")                     \
    X(setting, "setting")               \
    X(atsIni, "ats-ini")                \
    X(settingsFile, "settings-file")    \
    X(atsIniFile, "ats-ini-file")       \
    X(setVehicleSpec, "SetVehicleSpec") \
    X(initialize, "Initialize")         \
    X(load, "load")                     \
    X(dispose, "dispose")               \
    X(horn, "horn")                     \
    X(signal, "signal")                 \
    X(power, "power")                   \
    X(brake, "brake")                   \
    X(reverser, "reverser")             \
    X(speed, "speed")                   \
    X(key, "key")                       \
    X(press, "press")                   \
    X(door, "door")                     \
    X(beacon, "beacon")                 \
    X(frame, "frame")                   \
    X(run, "run")                       \
    X(until, "until")                   \
    X(time, "time")                     \
    X(expect, "expect")

enum class Verb : std::uint8_t {
#define DOORCTL_VERB_ID(id, word) id,
    DOORCTL_SCENARIO_VERBS(DOORCTL_VERB_ID)
#undef DOORCTL_VERB_ID
};

inline constexpr std::size_t kVerbCount = 0
#define DOORCTL_COUNT_VERB(id, word) +1
    DOORCTL_SCENARIO_VERBS(DOORCTL_COUNT_VERB)
#undef DOORCTL_COUNT_VERB
    ;

inline constexpr std::array<std::string_view, kVerbCount> kVerbWords = {
#define DOORCTL_VERB_WORD(id, word) word,
    DOORCTL_SCENARIO_VERBS(DOORCTL_VERB_WORD)
#undef DOORCTL_VERB_WORD
};

constexpr std::string_view verbWord(Verb verb) {
    return kVerbWords[static_cast<std::size_t>(verb)];
}

// The words inside statements that the parser reads and writers write.
namespace words {
inline constexpr std::string_view down = "down";  // key down KEY
inline constexpr std::string_view up = "up";
inline constexpr std::string_view open = "open";  // door open
inline constexpr std::string_view close = "close";
inline constexpr std::string_view at = "at";  // run TIME at SPEED; expect ... at TIME
// run TIME from SPEED to SPEED; expect ... from TIME to TIME
inline constexpr std::string_view from = "from";
inline constexpr std::string_view to = "to";
inline constexpr std::string_view always = "always";
inline constexpr std::string_view panel = "panel";  // expect panel SLOT ...
inline constexpr std::string_view sound = "sound";
inline constexpr std::string_view equal = "=";
inline constexpr std::string_view unequal = "!=";
inline constexpr std::string_view on = "on";  // a panel value of 1
inline constexpr std::string_view off = "off";
}  // namespace words

// The statement `word` begins, if it is one (the words are case-sensitive).
std::optional<Verb> verbNamed(std::string_view word);
// The statements that the settings pre-pass reads, before any other.
constexpr bool isSettingsVerb(Verb verb) {
    return verb == Verb::setting || verb == Verb::atsIni || verb == Verb::settingsFile ||
           verb == Verb::atsIniFile;
}

// A line's words: a '#' at the start of a word begins a comment, and a
// double-quoted text is one word (there is no escape for a quote inside it).
std::vector<std::string> splitWords(std::string_view line);

// Whether a text can be one word of a scenario: no double quote and no
// control character other than tab.
bool sayable(std::string_view text);
// The text as one word that splitWords gives back unchanged: quoted when it
// is empty or holds white space or a '#'. Only for a sayable text.
std::string quoteWord(std::string_view text);

// A word as a message quotes it: a long one is cut, so that one bad word of
// megabytes gives a line that fits on a screen.
std::string shownWord(std::string_view word);

// A whole number that fits in 32 bits; `what` names it in the message.
std::int32_t parseInt32(std::string_view s, std::string_view what);

// A time: "250ms", "1.5s", or a bare number of milliseconds; a whole number
// of milliseconds within the 32-bit range. Infinities, NaN and hexadecimal
// are malformed.
std::int64_t parseTime(std::string_view s);
// A time as a statement writes it: the bare milliseconds.
std::string timeWord(std::int64_t ms);
// A time as a message says it: "1.500s".
std::string timeText(std::int64_t ms);

// A speed in km/h, with or without the unit "km/h"; finite.
float parseSpeed(std::string_view s);
// A speed as a statement writes it: nine significant digits, so that the
// float read back is this one to the bit.
std::string speedText(float kmh);

// A value an expectation compares with: a number, on (1), off (0) or a sound
// command's word.
std::int32_t parseValue(std::string_view s);

}  // namespace host
