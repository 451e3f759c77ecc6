// A scenario: what the host does to a plugin, frame by frame, and what it
// expects to see. The text format is described in docs/scenarios.md; parsing
// resolves every time, key and slot up front, so a scenario with an error
// never runs at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/report/slots.h"

namespace host {

enum class Call {
    load,
    dispose,
    setVehicleSpec,
    initialize,
    setPower,
    setBrake,
    setReverser,
    keyDown,
    keyUp,
    hornBlow,
    doorOpen,
    doorClose,
    setSignal,
    setBeaconData
};
// The export's name.
std::string_view callName(Call call);

struct CallAction {
    Call call;
    std::int32_t a = 0;  // the argument (key code, notch, beacon type)
    std::int32_t b = 0;  // the beacon's value
    std::string note;    // how the scenario named it, e.g. "D = DoorL"
};

struct FrameAction {
    std::int32_t time;
    float speed;
};

struct Action {
    int line;
    std::int32_t time;  // the scenario's clock when the action happens
    std::variant<CallAction, FrameAction> what;
};

enum class Target { panel, sound, brake, power, reverser, constantSpeed };
enum class Quantifier { latest, at, always, never, exactly, atLeast };

struct Expectation {
    int line;
    std::string text;  // the statement as written, after "expect"
    Target target;
    int slot = 0;       // for panel and sound
    bool equal = true;  // '=' or '!='
    std::int32_t value = 0;
    Quantifier quantifier = Quantifier::latest;
    int count = 1;          // for exactly / atLeast
    std::size_t first = 0;  // frame indices, inclusive
    std::size_t last = 0;
};

struct SettingLine {
    int line;
    std::string section;
    std::string key;
    std::string value;
};

struct Scenario {
    std::string file;  // as given, for messages
    std::string title;
    std::vector<SettingLine> pluginIni;  // written beside the plugin
    std::vector<SettingLine> atsIni;     // written as ./ATS.ini
    bool autoStart = true;  // no SetVehicleSpec/Initialize statement: call both after loading
    std::vector<Action> actions;
    std::vector<Expectation> expectations;
    std::size_t frames = 0;
    // The key bindings the settings give, after defaults, ./ATS.ini and the
    // plugin's own file: binding name -> key name.
    std::map<std::string, std::string> bindings;
};

struct ParseResult {
    std::optional<Scenario> scenario;
    std::vector<std::string> errors;  // "FILE:LINE: message"
};

ParseResult parseScenario(std::string_view text, const std::string& file);
ParseResult loadScenario(const std::filesystem::path& path);

// Text of an INI file holding `lines`, built the way the plugin's reader
// expects it.
std::string iniText(const std::vector<SettingLine>& lines);

}  // namespace host
