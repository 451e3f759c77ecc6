// A scenario: what the host does to a plugin, frame by frame, and what it
// expects to see. The text format is described in docs/scenarios.md; parsing
// resolves every time, key and slot up front, so a scenario with an error
// never runs at all.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "abi/calls.h"
#include "abi/records.h"
#include "host/model/slots.h"

namespace host {

struct CallAction {
    CallId call;         // a call made from words that answers nothing
    std::int32_t a = 0;  // the argument (key code, notch, beacon type)
    std::int32_t b = 0;  // the beacon's value
    std::string note;    // how the scenario named it, e.g. "D = DoorL"
};

// The speed the frame `elapsed` ms into `run DURATION from A to B` gets, in
// the runner's arithmetic; writers of scenarios write a ramp only where this
// gives each recorded frame its speed to the bit.
inline float rampSpeed(float a, float b, std::int64_t elapsed, std::int64_t duration) {
    const double f = static_cast<double>(elapsed) / static_cast<double>(duration);
    return static_cast<float>(a + (b - a) * f);
}

// The frames one statement runs, kept as the statement (not a frame each),
// so that a long drive costs no more memory than a short one: `count`
// frames a step apart from `start`, the last at `until` (a `frame TIME` is
// one frame at `until`), at `from` km/h or along a ramp from `from` to `to`.
struct FrameAction {
    std::int64_t start;
    std::int64_t step;
    std::int64_t until;
    float from;
    float to;
    bool ramp;
    std::size_t count;

    std::int64_t time(std::size_t k) const {
        return k + 1 == count ? until : start + static_cast<std::int64_t>(k + 1) * step;
    }
    float speed(std::size_t k) const {
        return ramp ? rampSpeed(from, to, time(k) - start, until - start) : from;
    }
};

struct Action {
    int line;
    std::int32_t time;  // the scenario's clock when the action happens (a run's last frame's)
    std::variant<CallAction, FrameAction> what;
};

enum class Target { panel, sound, brake, power, reverser, constantSpeed };

// The handles an expectation can name: the scenario's word for each and the
// field of the host's record it reads. Writers of scenarios list them in this
// order.
struct HandleTarget {
    std::string_view word;
    Target target;
    std::int32_t Handles::*field;
};
inline constexpr std::array<HandleTarget, 4> kHandleTargets = {{
    {"brake", Target::brake, &Handles::brake},
    {"power", Target::power, &Handles::power},
    {"reverser", Target::reverser, &Handles::reverser},
    {"constant-speed", Target::constantSpeed, &Handles::constantSpeed},
}};
enum class Quantifier { latest, at, always, never, exactly, atLeast };

struct Expectation {
    int line = 0;
    std::string text;  // the statement as written, after "expect"
    Target target = Target::panel;
    int slot = 0;       // for panel and sound
    bool equal = true;  // '=' or '!='
    std::int32_t value = 0;
    Quantifier quantifier = Quantifier::latest;
    int count = 1;          // for exactly / atLeast
    std::size_t first = 0;  // frame indices, inclusive
    std::size_t last = 0;
    // Why it is not checked, when it names a meaning the settings write
    // nowhere: "my.ini:12 sets [Panel] Moving=-1"; empty otherwise.
    std::string notChecked;
};

struct SettingLine {
    int line;
    std::string section;
    std::string key;
    std::string value;
};

// An author's own settings file, copied as it is before the scenario's
// `setting` or `ats-ini` lines are applied over it.
struct SettingsSource {
    std::string origin;  // the path as given, for messages
    std::string text;
};

// A key binding in effect, and the line it comes from.
struct Binding {
    std::string key;     // the value the plugin reads, e.g. "D"
    std::string origin;  // "FILE:LINE" of the line it reads it from; empty for the default
};

// What a scenario puts in the settings files, known even when the rest of it
// has errors: its findings are the author's, whatever else is wrong.
struct ScenarioSettings {
    std::optional<SettingsSource> pluginIniFile;  // the base of the file beside the plugin
    std::optional<SettingsSource> atsIniFile;     // the base of ./ATS.ini
    std::vector<SettingLine> pluginIni;           // written beside the plugin
    std::vector<SettingLine> atsIni;              // written as ./ATS.ini
    // The key bindings the settings give, after defaults, ./ATS.ini and the
    // plugin's own file: binding name -> key.
    std::map<std::string, Binding> bindings;
    // Where the plugin's own file has it write each meaning: what the
    // scenario's slot names stand for.
    SlotMap slots = kDefaultSlots;
    // For each meaning `slots` writes nowhere, keyed "Panel Moving": the
    // "FILE:LINE" that set it to -1.
    std::map<std::string, std::string> offOrigins;
};

struct Scenario : ScenarioSettings {
    std::string file;  // as given, for messages
    std::string title;
    bool autoStart = true;  // no SetVehicleSpec/Initialize statement: call both after loading
    // No `load` statement: Load before the first call; no `dispose`
    // statement: Dispose after the last, as the simulator calls them.
    bool autoLoad = true;
    bool autoDispose = true;
    std::vector<Action> actions;
    std::vector<Expectation> expectations;
    // Words on the run before it starts, each at its statement's line.
    std::vector<std::pair<int, std::string>> notes;
    std::size_t frames = 0;
};

// The most frames a scenario runs. A run keeps what changes, not every
// frame; this bounds its time (at the default 16 ms step, 18.5 days).
inline constexpr std::size_t kScenarioFrameLimit = 100000000;
// And the most calls, each kept for the timeline (about 150 MB).
inline constexpr std::size_t kScenarioCallLimit = 1000000;
// The most `setting` and `ats-ini` lines a scenario has: each is a pass over
// the settings file it goes into.
inline constexpr std::size_t kScenarioSettingLimit = 1000;

struct ParseResult {
    std::optional<Scenario> scenario;
    std::vector<std::string> errors;  // "FILE:LINE: message"
    std::string file;                 // the scenario as given, for messages
    ScenarioSettings settings;        // also when there are errors
};

// Settings files given on the command line: they replace the scenario's
// `settings-file` and `ats-ini-file` statements.
struct SettingsFiles {
    std::optional<std::filesystem::path> pluginIni;
    std::optional<std::filesystem::path> atsIni;
};

ParseResult parseScenario(std::string_view text, const std::string& file,
                          const SettingsFiles& given = {});
ParseResult loadScenario(const std::filesystem::path& path, const SettingsFiles& given = {});

// Text of an INI file: `base` with each of `lines` set in it, the way the
// plugin's writer would set them.
std::string iniText(const std::vector<SettingLine>& lines, std::string base = {});

}  // namespace host
