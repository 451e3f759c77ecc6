#include "host/lint/lint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

#include "abi/keys.h"
#include "host/lint/nearest.h"
#include "ini/ini.h"

namespace host {
namespace {

constexpr std::array<std::string_view, 4> kDataKeys = {"closetime", "doorlock", "DoorNum", "DIR"};
constexpr std::array<std::string_view, 5> kKeyKeys = {"DoorC", "DoorL", "DoorR", "DoorCar",
                                                      "ReOpen"};
constexpr std::array<std::string_view, 2> kSections = {"DATA", "Key"};
constexpr std::size_t kTextLimit = 255;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N>
std::optional<std::string_view> known(std::string_view name,
                                      const std::array<std::string_view, N>& names) {
    for (std::string_view n : names) {
        if (sameName(n, name)) return n;
    }
    return std::nullopt;
}

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

// What each binding does, for messages about collisions.
std::string_view commandText(std::string_view binding) {
    if (binding == "DoorC") return "close";
    if (binding == "DoorL") return "release left";
    if (binding == "DoorR") return "release right";
    if (binding == "DoorCar") return "switch door-car mode";
    return "re-open";
}

// What pressing one key bound to two commands does; the plugin runs the
// checks in the order close, left, right, mode, re-open.
std::string collisionEffect(std::string_view a, std::string_view b) {
    auto is = [&](std::string_view x, std::string_view y) {
        return (a == x && b == y) || (a == y && b == x);
    };
    if (is("DoorL", "DoorR"))
        return "it releases only the left side: the right release then finds the left switch on";
    if (is("DoorC", "DoorL") || is("DoorC", "DoorR")) {
        return "it works as a toggle: with the doors shut the close is refused and the side is "
               "released; "
               "while released the close is accepted and the release refused";
    }
    if (is("DoorCar", "DoorL") || is("DoorCar", "DoorR")) {
        return "every release also switches the door-car mode, since the mode switch still finds "
               "no side released";
    }
    if (is("DoorCar", "DoorC"))
        return "with the doors shut it switches the door-car mode; while released it closes";
    if (is("ReOpen", "DoorC"))
        return "during a closing it re-opens (the close is refused then), so one key closes and "
               "re-opens";
    if (is("ReOpen", "DoorCar"))
        return "during a closing it re-opens; with the doors shut it switches the door-car mode";
    return "during a closing it re-opens; at rest with the doors shut it releases the side";
}

struct Line {
    int number;
    std::string_view text;  // trimmed
};

std::vector<Line> lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> out;
    int n = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t lf = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        out.push_back({++n, trim(raw)});
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return out;
}

class Linter {
public:
    explicit Linter(std::string_view text) : text_(text) {}
    std::vector<LintFinding> run();

private:
    void add(LintFinding::Severity s, int line, std::string m) {
        findings_.push_back({s, line, std::move(m)});
    }
    void integer(int line, std::string_view key, std::string_view value);
    void binding(int line, std::string_view key, std::string_view value);
    void collisions();

    std::string_view text_;
    std::vector<LintFinding> findings_;
    std::map<std::string, std::pair<int, std::string>> bindings_;  // binding -> line, value as read
};

void Linter::integer(int line, std::string_view key, std::string_view value) {
    const std::int32_t read = ini::parseInt(value);
    std::string_view digits = value;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    const bool clean = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!clean) {
        add(LintFinding::error, line,
            std::string(key) + " = " + q(value) +
                " is not a plain decimal integer: the plugin reads it as " + std::to_string(read));
        return;
    }
    if (value.size() > ini::kIntDigits) {
        add(LintFinding::error, line,
            std::string(key) + " = " + std::string(value) + " is longer than " +
                std::to_string(ini::kIntDigits) + " characters: the plugin reads only the first " +
                std::to_string(ini::kIntDigits) + ", which give " + std::to_string(read));
        return;
    }
    // The plugin's reader wraps at 32 bits; say so when that changes the value.
    std::int64_t exact = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    if (value[0] == '-') exact = -exact;
    if (ec != std::errc() || exact != read) {
        add(LintFinding::error, line,
            std::string(key) + " = " + std::string(value) +
                " does not fit in 32 bits: the plugin reads it as " + std::to_string(read));
        return;
    }
    if (key == "closetime" && read <= 0) {
        add(LintFinding::warning, line,
            "closetime " + std::to_string(read) + ": every closing ends at once");
    }
    if (key == "DoorNum" && read <= 0) {
        add(LintFinding::warning, line,
            "DoorNum " + std::to_string(read) + ": random door openings never happen");
    }
    if ((key == "doorlock" || key == "DIR") && read != 0 && read != 1) {
        add(LintFinding::note, line,
            std::string(key) + " " + std::to_string(read) + " counts as on (any value but 0 does)");
    }
}

void Linter::binding(int line, std::string_view key, std::string_view value) {
    if (value.size() > kTextLimit) {
        add(LintFinding::error, line,
            std::string(key) + " is " + std::to_string(value.size()) +
                " characters long: the plugin reads only the first 255");
        value = value.substr(0, kTextLimit);
    }
    bindings_[std::string(key)] = {line, std::string(value)};
    if (value.empty()) {
        add(LintFinding::warning, line,
            std::string(key) + " is empty: the " + std::string(commandText(key)) +
                " key does nothing");
        return;
    }
    if (keyCodeOf(value) != kNoKey) return;
    const std::string hint = nearestName(value, kKeyNames);
    const std::string mean = hint.empty() ? "" : ": did you mean " + q(hint) + "?";
    if (key == "ReOpen") {
        if (hint.empty() || value == "Z") {
            add(LintFinding::note, line,
                "ReOpen = " + q(value) + " names no key: re-opening is off");
        } else {
            add(LintFinding::warning, line,
                "ReOpen = " + q(value) + " names no key, so re-opening is off" + mean);
        }
        return;
    }
    add(LintFinding::error, line,
        std::string(key) + " = " + q(value) + " is not a key name, so the " +
            std::string(commandText(key)) + " key does nothing" +
            (mean.empty() ? " (key names: S, A1, A2, B1, B2, C1, C2, D to L)" : mean));
}

void Linter::collisions() {
    const std::map<std::string, std::string> defaults = {
        {"DoorL", "D"}, {"DoorR", "F"}, {"DoorC", "E"}, {"DoorCar", "G"}, {"ReOpen", "Z"}};
    std::map<std::int32_t, std::vector<std::string_view>> byKey;
    for (std::string_view b : kKeyKeys) {
        const auto it = bindings_.find(std::string(b));
        const std::string& value =
            it != bindings_.end() ? it->second.second : defaults.at(std::string(b));
        const std::int32_t code = keyCodeOf(value);
        if (code != kNoKey) byKey[code].push_back(b);
    }
    for (const auto& [code, names] : byKey) {
        if (names.size() < 2) continue;
        int line = 0;
        std::string list;
        for (std::string_view n : names) {
            const auto it = bindings_.find(std::string(n));
            if (it != bindings_.end()) line = std::max(line, it->second.first);
            list += (list.empty() ? "" : " and ") + std::string(n);
        }
        std::string effect =
            names.size() == 2
                ? collisionEffect(names[0], names[1])
                : "each press runs close, release left, release right, mode and re-open "
                  "checks in that order, each seeing what the earlier ones changed";
        add(LintFinding::warning, line,
            list + (names.size() == 2 ? " are both bound to key " : " are all bound to key ") +
                keyNameOf(code) + " (" +
                std::string(line == 0 ? "by default"
                                      : "with the defaults for keys not in this file") +
                "): " + effect);
    }
}

std::vector<LintFinding> Linter::run() {
    enum class In { nothing, data, key, ignored };
    In in = In::nothing;
    std::map<std::string, int> sectionSeen;  // canonical section -> line of the first header
    std::map<std::string, int> keySeen;      // canonical key -> line
    for (const Line& l : lines(text_)) {
        const std::string_view t = l.text;
        if (t.empty() || t.front() == ';') continue;
        if (t.front() == '#') {
            add(LintFinding::warning, l.number,
                "'#' does not start a comment for the plugin (use ';'): the line is read as " +
                    std::string(t.find('=') == std::string_view::npos ? "nothing" : "a key"));
            if (t.find('=') == std::string_view::npos) continue;
        }
        if (t.front() == '[') {
            const std::size_t close = t.rfind(']');
            if (close == std::string_view::npos) {
                add(LintFinding::warning, l.number,
                    "section header without ']' is not a section: the line is ignored");
                continue;
            }
            const std::string_view name = trim(t.substr(1, close - 1));
            const auto canonical = known(name, kSections);
            if (!canonical) {
                const std::string hint = nearestName(name, kSections);
                add(LintFinding::error, l.number,
                    "unknown section [" + std::string(name) +
                        "]: the plugin reads only [DATA] and [Key]" +
                        (hint.empty() ? "" : "; did you mean [" + hint + "]?"));
                in = In::ignored;
                continue;
            }
            const std::string c(*canonical);
            if (sectionSeen.count(c) != 0) {
                add(LintFinding::warning, l.number,
                    "second [" + c + "] section (the first is on line " +
                        std::to_string(sectionSeen[c]) +
                        "): only the first is read, everything in this one is ignored");
                in = In::ignored;
                continue;
            }
            sectionSeen[c] = l.number;
            in = c == "DATA" ? In::data : In::key;
            continue;
        }
        const std::size_t eq = t.find('=');
        const std::string_view name = trim(t.substr(0, eq));
        if (in == In::ignored) continue;
        if (in == In::nothing) {
            add(LintFinding::warning, l.number, "line before any section header: ignored");
            continue;
        }
        if (eq == std::string_view::npos) {
            add(LintFinding::warning, l.number, q(name) + " has no '=': the line is ignored");
            continue;
        }
        const bool data = in == In::data;
        const auto canonical = data ? known(name, kDataKeys) : known(name, kKeyKeys);
        if (!canonical) {
            const auto elsewhere = data ? known(name, kKeyKeys) : known(name, kDataKeys);
            std::string hint;
            if (elsewhere) {
                hint = "; " + std::string(*elsewhere) + " belongs in [" + (data ? "Key" : "DATA") +
                       "]";
            } else {
                const std::string n =
                    data ? nearestName(name, kDataKeys) : nearestName(name, kKeyKeys);
                if (!n.empty()) hint = "; did you mean " + q(n) + "?";
            }
            add(LintFinding::error, l.number,
                "unknown key " + q(name) + " in [" + (data ? "DATA" : "Key") +
                    "]: the plugin ignores it" + hint);
            continue;
        }
        const std::string key(*canonical);
        if (keySeen.count(key) != 0) {
            add(LintFinding::warning, l.number,
                "duplicate " + key + " (first on line " + std::to_string(keySeen[key]) +
                    "): only the first is read");
            continue;
        }
        keySeen[key] = l.number;
        // Judge the value exactly as the plugin's reader returns it.
        const std::optional<std::string_view> value = ini::find(text_, data ? "DATA" : "Key", key);
        const std::string_view v = value.value_or("");
        if (data)
            integer(l.number, key, v);
        else
            binding(l.number, key, v);
    }
    collisions();
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
    return findings_;
}

}  // namespace

std::vector<LintFinding> lintSettings(std::string_view text) { return Linter(text).run(); }

}  // namespace host
