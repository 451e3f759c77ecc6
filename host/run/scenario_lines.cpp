/*
 * Writes scenario text from data: one statement for a host call, and a block of setting statements
 * for the contents of an INI file. Both build their lines through statementLine, which puts the
 * verb's word first, so the spelling of verbs stays in verbWord. The functions share no state and
 * can be called in any order. What has no statement form comes back as an empty string for a call,
 * and as a "#" line for a setting.
 */
#include "host/run/scenario_lines.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "abi/keys.h"
#include "host/report/clean_text.h"
#include "ini/encoding.h"
#include "ini/ini.h"
#include "po/messages.h"

namespace host {
namespace {

// A key code without a name is written as its decimal number, so the statement still says which
// key it was.
std::string keyWord(std::int32_t code) {
    const char* name = keyNameOf(code);
    return name != nullptr ? std::string(name) : std::to_string(code);
}

}  // namespace

std::string statementLine(Verb verb, std::string_view rest) {
    std::string line(verbWord(verb));
    if (!rest.empty()) line += " " + std::string(rest);
    return line;
}

// Arguments a call does not use are dropped, as `a` is for the doors. SetBeaconData needs both: a
// = 3 and b = 120 give the verb followed by "3 120".
std::string callStatement(CallId call, std::int32_t a, std::int32_t b) {
    const std::string n = std::to_string(a);
    switch (call) {
        case CallId::Load:
            return statementLine(Verb::load);
        case CallId::Dispose:
            return statementLine(Verb::dispose);
        case CallId::SetVehicleSpec:
            return statementLine(Verb::setVehicleSpec);
        case CallId::Initialize:
            return statementLine(Verb::initialize, n);
        case CallId::SetPower:
            return statementLine(Verb::power, n);
        case CallId::SetBrake:
            return statementLine(Verb::brake, n);
        case CallId::SetReverser:
            return statementLine(Verb::reverser, n);
        case CallId::KeyDown:
            return statementLine(Verb::key, std::string(words::down) + " " + keyWord(a));
        case CallId::KeyUp:
            return statementLine(Verb::key, std::string(words::up) + " " + keyWord(a));
        case CallId::HornBlow:
            return statementLine(Verb::horn, n);
        case CallId::DoorOpen:
            return statementLine(Verb::door, words::open);
        case CallId::DoorClose:
            return statementLine(Verb::door, words::close);
        case CallId::SetSignal:
            return statementLine(Verb::signal, n);
        case CallId::SetBeaconData:
            return statementLine(Verb::beacon, n + " " + std::to_string(b));
        // These have no statement, so the result is empty and a caller has to test for that before
        // writing a line.
        case CallId::GetPluginVersion:
        case CallId::Elapse:
            break;
    }
    return {};
}

// `name` serves just the messages; the settings come from `bytes`. Lines without a key and a value
// are passed over, and the output keeps the file's order.
std::string settingStatements(Verb verb, std::string_view name, std::string_view bytes) {
    std::string out;
    std::set<std::string> seen;
    const std::string text = ini::decode(bytes);  // a UTF-16 file as the plugin reads it
    ini::scan(text, [&](const ini::Line& l) {
        if (l.kind != ini::Kind::key || !l.value) return;
        // Names match whatever their letter case, as the plugin reads them.
        std::string id = std::string(l.section) + "\n" + std::string(l.name);
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The first setting of a name wins and later ones are dropped. With "Key=1" and then
        // "KEY=2" in one section, 1 is written. The name is noted before the test below, so a
        // later duplicate does not replace a first one that cannot be said.
        if (!seen.insert(id).second) return;
        if (l.section.empty() || !sayable(l.section) || !sayable(l.name) || !sayable(*l.value)) {
            out += "# " +
                   messages::trf("%s:%d cannot be a scenario line: %s", printable(name), l.number,
                                 printable(l.text)) +
                   "\n";
            return;
        }
        // Quoting the three words separately keeps a name or value with spaces as one word of the
        // statement.
        out += statementLine(verb, quoteWord(l.section) + " " + quoteWord(l.name) + " " +
                                       quoteWord(*l.value)) +
               "\n";
    });
    return out;
}

}  // namespace host
