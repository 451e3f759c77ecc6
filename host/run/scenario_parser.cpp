#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "abi/keys.h"
#include "host/lint/nearest.h"
#include "host/load/input_file.h"
#include "host/load/utf8_path.h"
#include "host/report/clean_text.h"
#include "host/run/scenario.h"
#include "host/run/settings_files.h"
#include "ini/ini.h"
#include "settings/keys.h"

namespace host {
namespace {

constexpr std::int64_t kDefaultStep = 16;
constexpr std::size_t kListedErrors = 100;

// The bindings: the key table's text keys.
const std::vector<std::string_view>& bindingNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const SettingKey& k : kSettingKeys) {
            if (!k.isInt) out.push_back(k.name);
        }
        return out;
    }();
    return names;
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

struct Error {
    std::string message;
};

// A word as a message quotes it: a long one is cut, so that one bad word of
// megabytes gives a line that fits on a screen.
std::string cut(std::string_view word) {
    constexpr std::size_t kShown = 40;
    if (word.size() <= kShown) return std::string(word);
    return std::string(word.substr(0, kShown)) + "... (" + std::to_string(word.size()) + " bytes)";
}

// A line's words; a '#' at the start of a word begins a comment, and a
// double-quoted text is one word. A scenario is text: a control character
// (other than tab) is named, since it would print as nothing.
std::vector<std::string> words(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            throw Error{"control character " + std::string(controlName(c)) + " (byte " + code +
                        ") at column " + std::to_string(i + 1) + ": a scenario is plain text"};
        }
    }
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw Error{"unterminated quoted text"};
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

std::int32_t parseInt32(std::string_view s, std::string_view what) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        throw Error{"malformed " + std::string(what) + " \"" + cut(s) +
                    "\": expected a whole number"};
    }
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        throw Error{std::string(what) + " " + cut(s) + " does not fit in 32 bits"};
    }
    return static_cast<std::int32_t>(v);
}

double parseReal(std::string_view s, std::string_view what) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        throw Error{"malformed " + std::string(what) + " \"" + cut(s) + "\""};
    }
    return v;
}

// "250ms", "1.5s", or a bare number of milliseconds.
std::int64_t parseTime(std::string_view s) {
    double scale = 1;
    std::string_view number = s;
    if (number.ends_with("ms")) {
        number.remove_suffix(2);
    } else if (number.ends_with("s")) {
        number.remove_suffix(1);
        scale = 1000;
    }
    if (number.empty()) throw Error{"malformed time \"" + cut(s) + "\""};
    const double ms = parseReal(number, "time") * scale;
    if (std::abs(ms - std::round(ms)) > 1e-6) {
        throw Error{"time " + cut(s) + " is not a whole number of milliseconds"};
    }
    if (std::abs(ms) > 2147483647.0)
        throw Error{"time " + cut(s) + " is out of the 32-bit millisecond range"};
    return static_cast<std::int64_t>(std::llround(ms));
}

float parseSpeed(std::string_view s) {
    std::string_view number = s;
    if (number.ends_with("km/h")) number.remove_suffix(4);
    return static_cast<float>(parseReal(number, "speed"));
}

std::string timeText(std::int64_t ms) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(3);
    out << static_cast<double>(ms) / 1000.0 << "s";
    return out.str();
}

class Parser {
public:
    Parser(std::string file) { scenario_.file = std::move(file); }

    void statement(int line, const std::vector<std::string>& w);
    void finish();
    Scenario& scenario() { return scenario_; }

private:
    void needArgs(const std::vector<std::string>& w, std::size_t min, std::size_t max,
                  std::string_view usage) const {
        if (w.size() < min || w.size() > max) throw Error{"usage: " + std::string(usage)};
    }
    void beginEvents() { eventsBegun_ = true; }
    void call(int line, Call c, std::int32_t a = 0, std::int32_t b = 0, std::string note = {}) {
        beginEvents();
        // Every call is kept for the timeline, like every frame.
        if (++calls_ > kScenarioCallLimit) {
            throw Error{"a scenario makes at most " + std::to_string(kScenarioCallLimit) +
                        " calls: split it"};
        }
        scenario_.actions.push_back(
            {line, static_cast<std::int32_t>(now_), CallAction{c, a, b, std::move(note)}});
    }
    void frames(int line, std::int64_t until, std::optional<std::pair<float, float>> ramp);
    // Refuses a drive longer than the limit before any of its frames is kept.
    void checkFrames(std::uint64_t more) const {
        if (frameTimes_.size() + more <= kScenarioFrameLimit) return;
        throw Error{"the scenario would run " + std::to_string(frameTimes_.size() + more) +
                    " frames; a scenario runs at most " + std::to_string(kScenarioFrameLimit) +
                    " (4.4 hours at the default 16 ms step): split the drive, or take a longer "
                    "step"};
    }
    std::int32_t keyCode(std::string_view name, std::string& note) const;
    void expectation(int line, const std::vector<std::string>& w);
    std::size_t frameAtOrBefore(std::int64_t t) const;
    std::pair<std::size_t, std::size_t> framesBetween(std::int64_t from, std::int64_t to) const;
    void setting(const std::vector<std::string>& w);
    void settingsFile(int line, const std::vector<std::string>& w, bool beside);

public:
    // A settings-file statement whose file the first pass could not read:
    // reported at its line, after any error in the statement itself.
    void unreadable(int line, std::string message) { unreadable_[line] = std::move(message); }

private:
    Scenario scenario_;
    std::int64_t step_ = kDefaultStep;
    std::int64_t now_ = 0;
    float speed_ = 0;
    bool eventsBegun_ = false;
    bool pluginFileNamed_ = false;
    bool atsFileNamed_ = false;
    std::map<int, std::string> unreadable_;
    std::vector<std::int64_t> frameTimes_;
    std::size_t calls_ = 0;
    std::size_t epochFirst_ = 0;    // first frame since the latest 'time' statement
    std::size_t lastRunFirst_ = 0;  // frames of the latest run/until/frame statement
    std::size_t lastRunEnd_ = 0;
};

void Parser::setting(const std::vector<std::string>& w) {
    needArgs(w, 4, 4,
             std::string(w[0]) + " SECTION KEY VALUE (quote a value with spaces, \"\" for empty)");
    if (eventsBegun_) {
        throw Error{
            "settings must come before the first call or frame: the plugin reads them when it is "
            "loaded"};
    }
    // The line itself was taken in the first pass, with the bindings.
}

// The file itself is read in the first pass (the bindings need it); here only
// its place and count are checked.
void Parser::settingsFile(int line, const std::vector<std::string>& w, bool beside) {
    needArgs(w, 2, 2, std::string(w[0]) + " PATH (relative to the scenario's folder)");
    if (eventsBegun_) {
        throw Error{
            "settings must come before the first call or frame: the plugin reads them when it is "
            "loaded"};
    }
    bool& named = beside ? pluginFileNamed_ : atsFileNamed_;
    if (named) throw Error{"a second " + w[0] + " statement: a scenario names at most one"};
    named = true;
    if (const auto it = unreadable_.find(line); it != unreadable_.end()) throw Error{it->second};
}

void Parser::frames(int line, std::int64_t until, std::optional<std::pair<float, float>> ramp) {
    const std::int64_t start = now_;
    const std::int64_t duration = until - start;
    if (duration <= 0) throw Error{"nothing to run: the time is already " + timeText(start)};
    if (until > std::numeric_limits<std::int32_t>::max())
        throw Error{"time runs past the 32-bit millisecond range"};
    checkFrames(static_cast<std::uint64_t>((duration + step_ - 1) / step_));
    lastRunFirst_ = frameTimes_.size();
    for (std::int64_t t = start + step_;; t += step_) {
        if (t > until) t = until;
        float v = speed_;
        if (ramp) {
            const double f = static_cast<double>(t - start) / static_cast<double>(duration);
            v = static_cast<float>(ramp->first + (ramp->second - ramp->first) * f);
        }
        scenario_.actions.push_back(
            {line, static_cast<std::int32_t>(t), FrameAction{static_cast<std::int32_t>(t), v}});
        frameTimes_.push_back(t);
        if (t == until) break;
    }
    lastRunEnd_ = frameTimes_.size();
    now_ = until;
    if (ramp) speed_ = ramp->second;
}

std::int32_t Parser::keyCode(std::string_view name, std::string& note) const {
    for (std::string_view b : bindingNames()) {
        if (name != b) continue;
        const Binding& bound = scenario_.bindings.at(std::string(b));
        const std::int32_t code = keyCodeOf(bound.key);
        if (code == kNoKey) {
            // The binding's own line has the lint's finding; this says which.
            throw Error{std::string(name) + " is bound to \"" + bound.key + "\"" +
                        (bound.origin.empty() ? " (by default)" : " by " + bound.origin) +
                        ", which names no key, so the scenario cannot press it"};
        }
        note = bound.key + " = " + std::string(name);
        return code;
    }
    const std::int32_t code = keyCodeOf(name);
    if (code != kNoKey) {
        note = std::string(name);
        for (std::string_view b : bindingNames()) {
            if (scenario_.bindings.at(std::string(b)).key == name) note += " = " + std::string(b);
        }
        return code;
    }
    if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-')) {
        note = "code " + std::string(name);
        return parseInt32(name, "key code");
    }
    std::vector<std::string_view> known(bindingNames().begin(), bindingNames().end());
    known.insert(known.end(), kKeyNames.begin(), kKeyNames.end());
    const std::string hint = nearestName(name, known);
    throw Error{"unknown key \"" + cut(name) + "\"" +
                (hint.empty() ? ": give a key name (S, A1 .. C2, D .. L), a binding (" +
                                    joined(bindingNames()) + ") or a code"
                              : ": did you mean \"" + hint + "\"?")};
}

std::size_t Parser::frameAtOrBefore(std::int64_t t) const {
    if (t > now_)
        throw Error{"time " + timeText(t) + " lies after the current time " + timeText(now_)};
    // Frames since the latest 'time' statement run in time order.
    const auto begin = frameTimes_.begin() + static_cast<std::ptrdiff_t>(epochFirst_);
    const auto after = std::upper_bound(begin, frameTimes_.end(), t);
    if (after == begin) throw Error{"no frame has run at or before " + timeText(t)};
    return static_cast<std::size_t>(after - frameTimes_.begin()) - 1;
}

std::pair<std::size_t, std::size_t> Parser::framesBetween(std::int64_t from,
                                                          std::int64_t to) const {
    if (to < from)
        throw Error{"the interval ends (" + timeText(to) + ") before it begins (" + timeText(from) +
                    ")"};
    if (to > now_)
        throw Error{"the interval ends at " + timeText(to) + ", after the current time " +
                    timeText(now_)};
    const auto begin = frameTimes_.begin() + static_cast<std::ptrdiff_t>(epochFirst_);
    const auto first = std::lower_bound(begin, frameTimes_.end(), from);
    const auto end = std::upper_bound(first, frameTimes_.end(), to);
    if (first == end)
        throw Error{"no frame runs between " + timeText(from) + " and " + timeText(to)};
    return {static_cast<std::size_t>(first - frameTimes_.begin()),
            static_cast<std::size_t>(end - frameTimes_.begin()) - 1};
}

std::int32_t expectedValue(std::string_view s) {
    if (s == "on") return 1;
    if (s == "off") return 0;
    std::string words;
    for (const sound::Command& c : sound::kCommands) {
        if (s == c.word) return c.value;
        words += ", " + std::string(c.word);
    }
    if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'))
        return parseInt32(s, "value");
    const std::size_t last = words.rfind(", ");
    throw Error{"unknown value \"" + cut(s) + "\": give a number, on, off" + words.substr(0, last) +
                " or " + words.substr(last + 2)};
}

int slotNumber(Array array, std::string_view s) {
    const int size = array == Array::panel ? kPanelSize : kSoundSize;
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
        const std::int32_t n = parseInt32(s, "slot");
        if (n < 0 || n >= size) {
            throw Error{"unknown slot " + cut(s) + ": the host's " +
                        (array == Array::panel ? "panel" : "sound") + " array has slots 0 to " +
                        std::to_string(size - 1)};
        }
        return n;
    }
    const int slot = slotByAlias(array, s);
    if (slot >= 0) return slot;
    std::vector<std::string_view> aliases;
    for (const SlotInfo& info : documentedSlots(array)) aliases.push_back(info.alias);
    const std::string hint = nearestName(s, aliases);
    throw Error{"unknown " + std::string(array == Array::panel ? "panel" : "sound") + " slot \"" +
                cut(s) + "\"" +
                (hint.empty() ? std::string() : ": did you mean \"" + hint + "\"?")};
}

void Parser::expectation(int line, const std::vector<std::string>& w) {
    const std::string usage =
        "expect (panel SLOT | sound SLOT | power | brake | reverser | constant-speed) (= | !=) "
        "VALUE "
        "[at TIME | (always | never | once | N times | at least N times) [from TIME [to TIME]]]";
    Expectation e;
    e.line = line;
    for (std::size_t i = 1; i < w.size(); ++i) e.text += (i > 1 ? " " : "") + w[i];
    std::size_t i = 1;
    auto next = [&]() -> const std::string& {
        if (i >= w.size()) throw Error{"usage: " + usage};
        return w[i++];
    };
    const std::string& target = next();
    if (target == "panel" || target == "sound") {
        e.target = target == "panel" ? Target::panel : Target::sound;
        e.slot = slotNumber(target == "panel" ? Array::panel : Array::sound, next());
    } else {
        const auto handle = std::find_if(kHandleTargets.begin(), kHandleTargets.end(),
                                         [&](const HandleTarget& h) { return h.word == target; });
        if (handle == kHandleTargets.end())
            throw Error{"unknown expectation target \"" + cut(target) + "\": " + usage};
        e.target = handle->target;
    }
    const std::string& op = next();
    if (op != "=" && op != "!=")
        throw Error{"expected = or != after the target, got \"" + cut(op) + "\""};
    e.equal = op == "=";
    e.value = expectedValue(next());

    if (i == w.size()) {
        if (frameTimes_.empty()) throw Error{"no frame has run yet"};
        e.quantifier = Quantifier::latest;
        e.first = e.last = frameTimes_.size() - 1;
        scenario_.expectations.push_back(std::move(e));
        return;
    }
    const std::string& q = next();
    if (q == "from") {
        throw Error{
            "a window (from TIME to TIME) needs a quantifier before it: always, never, "
            "once, N times or at least N times, e.g. \"expect " +
            e.text.substr(0, e.text.find(" from")) + " always " +
            e.text.substr(std::min(e.text.size(), e.text.find(" from") + 1)) + "\""};
    }
    if (q == "at" && !(i < w.size() && w[i] == "least")) {
        e.quantifier = Quantifier::at;
        e.first = e.last = frameAtOrBefore(parseTime(next()));
    } else {
        auto count = [&](Quantifier kind) {
            e.quantifier = kind;
            const std::string& number = next();
            e.count = parseInt32(number, "count");
            if (e.count < 0) throw Error{"a count cannot be negative"};
            const std::string& times = next();
            if (times != "times" && times != "time")
                throw Error{"expected \"times\" after the count " + number};
        };
        if (q == "always") {
            e.quantifier = Quantifier::always;
        } else if (q == "never") {
            e.quantifier = Quantifier::never;
        } else if (q == "once") {
            e.quantifier = Quantifier::exactly;
            e.count = 1;
        } else if (q == "at") {
            ++i;  // "least"
            count(Quantifier::atLeast);
        } else {
            --i;
            count(Quantifier::exactly);
        }
        if (i < w.size() && w[i] == "from") {
            ++i;
            const std::int64_t from = parseTime(next());
            std::int64_t to = now_;
            if (i < w.size() && w[i] == "to") {
                ++i;
                to = parseTime(next());
            }
            std::tie(e.first, e.last) = framesBetween(from, to);
        } else {
            if (lastRunEnd_ == lastRunFirst_)
                throw Error{"no frames to check: give \"from TIME to TIME\" or run first"};
            e.first = lastRunFirst_;
            e.last = lastRunEnd_ - 1;
        }
    }
    if (i != w.size()) throw Error{"unexpected \"" + w[i] + "\"; usage: " + usage};
    scenario_.expectations.push_back(std::move(e));
}

void Parser::statement(int line, const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    auto runArgs = [&](std::int64_t until) {
        if (w.size() == 2) return frames(line, until, std::nullopt);
        if (w.size() == 4 && w[2] == "at") {
            speed_ = parseSpeed(w[3]);
            return frames(line, until, std::nullopt);
        }
        if (w.size() == 6 && w[2] == "from" && w[4] == "to") {
            return frames(line, until, std::make_pair(parseSpeed(w[3]), parseSpeed(w[5])));
        }
        throw Error{"usage: " + verb + " TIME [at SPEED | from SPEED to SPEED]"};
    };
    if (verb == "title") {
        std::string t;
        for (std::size_t i = 1; i < w.size(); ++i) t += (i > 1 ? " " : "") + w[i];
        scenario_.title = t;
    } else if (verb == "step") {
        needArgs(w, 2, 2, "step TIME");
        const std::int64_t step = parseTime(w[1]);
        if (step <= 0) throw Error{"the frame step must be positive"};
        step_ = step;
    } else if (verb == "setting") {
        setting(w);
    } else if (verb == "ats-ini") {
        setting(w);
    } else if (verb == "settings-file") {
        settingsFile(line, w, true);
    } else if (verb == "ats-ini-file") {
        settingsFile(line, w, false);
    } else if (verb == "SetVehicleSpec") {
        needArgs(w, 1, 1, "SetVehicleSpec");
        scenario_.autoStart = false;
        call(line, Call::setVehicleSpec);
    } else if (verb == "Initialize") {
        needArgs(w, 1, 2, "Initialize [MODE]");
        scenario_.autoStart = false;
        call(line, Call::initialize, w.size() == 2 ? parseInt32(w[1], "mode") : 0);
    } else if (verb == "load" || verb == "dispose") {
        needArgs(w, 1, 1, verb);
        call(line, verb == "load" ? Call::load : Call::dispose);
    } else if (verb == "horn") {
        needArgs(w, 1, 2, "horn [N]");
        call(line, Call::hornBlow, w.size() == 2 ? parseInt32(w[1], "horn") : 0);
    } else if (verb == "signal") {
        needArgs(w, 2, 2, "signal N");
        call(line, Call::setSignal, parseInt32(w[1], "signal"));
    } else if (verb == "power" || verb == "brake" || verb == "reverser") {
        needArgs(w, 2, 2, verb + " N");
        const Call c = verb == "power"   ? Call::setPower
                       : verb == "brake" ? Call::setBrake
                                         : Call::setReverser;
        call(line, c, parseInt32(w[1], "notch"));
    } else if (verb == "speed") {
        needArgs(w, 2, 2, "speed KMH");
        beginEvents();
        speed_ = parseSpeed(w[1]);
    } else if (verb == "key" || verb == "press") {
        std::string note;
        if (verb == "press") {
            needArgs(w, 2, 2, "press KEY");
            const std::int32_t code = keyCode(w[1], note);
            call(line, Call::keyDown, code, 0, note);
            call(line, Call::keyUp, code, 0, note);
        } else {
            needArgs(w, 3, 3, "key (down | up) KEY");
            if (w[1] != "down" && w[1] != "up") throw Error{"usage: key (down | up) KEY"};
            const std::int32_t code = keyCode(w[2], note);
            call(line, w[1] == "down" ? Call::keyDown : Call::keyUp, code, 0, note);
        }
    } else if (verb == "door") {
        needArgs(w, 2, 2, "door (open | close)");
        if (w[1] != "open" && w[1] != "close") throw Error{"usage: door (open | close)"};
        call(line, w[1] == "open" ? Call::doorOpen : Call::doorClose);
    } else if (verb == "beacon") {
        needArgs(w, 3, 3, "beacon TYPE VALUE");
        call(line, Call::setBeaconData, parseInt32(w[1], "beacon type"),
             parseInt32(w[2], "beacon value"));
    } else if (verb == "frame") {
        needArgs(w, 1, 2, "frame [TIME]");
        beginEvents();
        if (w.size() == 1) {
            frames(line, now_ + step_, std::nullopt);
        } else {
            // One frame at exactly this time, e.g. at 0 before any step.
            const std::int64_t t = parseTime(w[1]);
            if (t < now_)
                throw Error{"time goes backwards: frame at " + timeText(t) +
                            " but the time is already " + timeText(now_)};
            checkFrames(1);
            now_ = t;
            lastRunFirst_ = frameTimes_.size();
            scenario_.actions.push_back({line, static_cast<std::int32_t>(now_),
                                         FrameAction{static_cast<std::int32_t>(now_), speed_}});
            frameTimes_.push_back(now_);
            lastRunEnd_ = frameTimes_.size();
        }
    } else if (verb == "run") {
        if (w.size() < 2) throw Error{"usage: run TIME [at SPEED | from SPEED to SPEED]"};
        beginEvents();
        runArgs(now_ + parseTime(w[1]));
    } else if (verb == "until") {
        if (w.size() < 2) throw Error{"usage: until TIME [at SPEED | from SPEED to SPEED]"};
        beginEvents();
        const std::int64_t t = parseTime(w[1]);
        if (t <= now_) {
            throw Error{"time goes backwards: until " + timeText(t) + " but the time is already " +
                        timeText(now_) + " (use \"time\" to set the clock back)"};
        }
        runArgs(t);
    } else if (verb == "time") {
        needArgs(w, 2, 2, "time TIME");
        beginEvents();
        now_ = parseTime(w[1]);
        epochFirst_ = frameTimes_.size();
    } else if (verb == "expect") {
        expectation(line, w);
    } else {
        static constexpr std::array<std::string_view, 25> verbs = {
            "title",          "step",       "setting",  "ats-ini", "settings-file", "ats-ini-file",
            "SetVehicleSpec", "Initialize", "load",     "dispose", "horn",          "signal",
            "power",          "brake",      "reverser", "speed",   "key",           "press",
            "door",           "beacon",     "frame",    "run",     "until",         "time",
            "expect"};
        const std::string hint = nearestName(verb, verbs);
        throw Error{"unknown statement \"" + cut(verb) + "\"" +
                    (hint.empty() ? "" : ": did you mean \"" + hint + "\"?")};
    }
}

void Parser::finish() { scenario_.frames = frameTimes_.size(); }

}  // namespace

std::string iniText(const std::vector<SettingLine>& lines, std::string base) {
    std::string text = std::move(base);
    for (const SettingLine& s : lines) text = ini::update(text, s.section, s.key, s.value);
    return text;
}

namespace {

// The settings, or the one line that says why they cannot be read.
std::optional<SettingsSource> readSettings(const std::filesystem::path& path, std::string& error) {
    InputFile in = readInputFile(path, "settings file", kRunSettingsLimit);
    if (!in.bytes) {
        error = in.error;
        return std::nullopt;
    }
    return SettingsSource{path.string(), std::move(*in.bytes)};
}

}  // namespace

ParseResult parseScenario(std::string_view text, const std::string& file,
                          const SettingsFiles& given) {
    ParseResult result;
    // Settings come first in a scenario, but a key named by its binding needs
    // them all, so collect them in a first pass. Only they keep their words;
    // every statement keeps its line, split again when it is parsed, so that
    // a big scenario costs a few bytes per line, not a vector of words.
    std::vector<std::pair<int, std::vector<std::string>>> statements;
    std::vector<std::pair<int, std::size_t>> lines;  // line number, where it starts
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    auto lineAt = [&](std::size_t begin) {
        std::string_view line = text.substr(begin, text.find('\n', begin) - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::string_view line = lineAt(pos);
        ++lineNo;
        try {
            std::vector<std::string> w = words(line);
            if (!w.empty()) lines.emplace_back(lineNo, pos);
            if (!w.empty() && (w[0] == "setting" || w[0] == "ats-ini" || w[0] == "settings-file" ||
                               w[0] == "ats-ini-file"))
                statements.emplace_back(lineNo, std::move(w));
        } catch (const Error& e) {
            result.errors.push_back(file + ":" + std::to_string(lineNo) + ": " + e.message);
            if (result.errors.size() >= kListedErrors) break;
        }
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    // A file of bad lines is said to be one after its first errors, so that
    // neither the messages nor the time grow with it.
    auto stopped = [&] {
        if (result.errors.size() < kListedErrors) return false;
        result.errors.push_back(file + ": stopped after " + std::to_string(kListedErrors) +
                                " errors");
        return true;
    };
    if (stopped()) return result;
    Parser parser(file);
    Scenario& scenario = parser.scenario();
    // The author's files: the command line's, else the scenario's first
    // statement of each kind, by path relative to the scenario's folder.
    const std::filesystem::path folder = pathFromUtf8(file).parent_path();
    auto base = [&](const std::optional<std::filesystem::path>& path, std::string_view verb,
                    std::optional<SettingsSource>& into) {
        std::string error;
        if (path) {
            into = readSettings(*path, error);
            if (!into) result.errors.push_back(error);
            return;
        }
        for (const auto& [n, w] : statements) {
            if (w[0] != verb || w.size() != 2) continue;
            const std::filesystem::path p = folder / pathFromUtf8(w[1]);
            into = readSettings(p, error);
            if (!into) parser.unreadable(n, error);
            return;
        }
    };
    base(given.pluginIni, "settings-file", scenario.pluginIniFile);
    base(given.atsIni, "ats-ini-file", scenario.atsIniFile);
    std::size_t settingLines = 0;
    for (const auto& [n, w] : statements) {
        if ((w[0] == "setting" || w[0] == "ats-ini") && w.size() == 4) {
            if (++settingLines > kScenarioSettingLimit) {
                result.errors.push_back(file + ":" + std::to_string(n) +
                                        ": a scenario has at most " +
                                        std::to_string(kScenarioSettingLimit) +
                                        " setting and ats-ini lines: put the rest in a "
                                        "settings-file");
                break;
            }
            (w[0] == "setting" ? scenario.pluginIni : scenario.atsIni)
                .push_back({n, w[1], w[2], w[3]});
        }
    }
    // The plugin's file name matters only to the file the run writes.
    scenario.bindings = bindingsOf(runSettingsFiles(scenario, file, "plugin.ini"));
    result.file = file;
    result.settings = scenario;
    for (const auto& [n, begin] : lines) {
        try {
            parser.statement(n, words(lineAt(begin)));
        } catch (const Error& e) {
            result.errors.push_back(file + ":" + std::to_string(n) + ": " + e.message);
            if (result.errors.size() >= kListedErrors) break;
        }
    }
    if (stopped()) return result;
    parser.finish();
    if (result.errors.empty() && parser.scenario().frames == 0) {
        result.errors.push_back(file + ":" + std::to_string(lineNo) +
                                ": the scenario runs no frame");
    }
    if (result.errors.empty()) result.scenario = std::move(parser.scenario());
    return result;
}

ParseResult loadScenario(const std::filesystem::path& path, const SettingsFiles& given) {
    InputFile in = readInputFile(path, "scenario");
    if (!in.bytes) {
        ParseResult r;
        r.errors.push_back(in.error);
        return r;
    }
    return parseScenario(*in.bytes, utf8Of(path), given);
}

}  // namespace host
