// The parser's inside, shared by its files: the statements (one handler per
// verb), the expectations, and the settings pre-pass that runs before them.
// Only host/run/scenario_*.cpp include this; everyone else calls
// parseScenario (host/model/scenario.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/model/scenario.h"
#include "host/run/scenario_text.h"

namespace host {

using Words = std::vector<std::string>;

// "run TIME [at SPEED | from SPEED to SPEED]": the statement's usage, from
// the verb table.
std::string statementUsage(Verb verb);

class StatementParser {
public:
    explicit StatementParser(std::string file) { scenario_.file = std::move(file); }

    // One statement, its words split; throws ScenarioError.
    void statement(int line, const Words& w);
    void finish() { scenario_.frames = frameCount_; }
    Scenario& scenario() { return scenario_; }

    // A settings-file statement whose file the first pass could not read:
    // reported at its line, after any error in the statement itself.
    void unreadable(int line, std::string message) { unreadable_[line] = std::move(message); }

    // The handlers, one per verb (the verb table in scenario_statements.cpp).
    void title(int line, const Words& w);
    void step(int line, const Words& w);
    void setting(int line, const Words& w);
    void settingsFile(int line, const Words& w);
    void atsIniFile(int line, const Words& w);
    void setVehicleSpec(int line, const Words& w);
    void initialize(int line, const Words& w);
    void ownStart(int line, std::string_view what);
    void load(int line, const Words& w);
    void dispose(int line, const Words& w);
    void horn(int line, const Words& w);
    void signal(int line, const Words& w);
    void notch(int line, const Words& w);
    void speed(int line, const Words& w);
    void key(int line, const Words& w);
    void press(int line, const Words& w);
    void door(int line, const Words& w);
    void beacon(int line, const Words& w);
    void frame(int line, const Words& w);
    void run(int line, const Words& w);
    void until(int line, const Words& w);
    void time(int line, const Words& w);
    void expectation(int line, const Words& w);

private:
    void beginEvents() { eventsBegun_ = true; }
    void call(int line, CallId c, std::int32_t a = 0, std::int32_t b = 0, std::string note = {});
    void frames(int line, std::int64_t until, std::optional<std::pair<float, float>> ramp);
    // `run` and `until` after their time: held, at a speed, or a ramp.
    void drive(int line, const Words& w, std::int64_t until);
    // Refuses a drive longer than the limit before any of its frames is kept.
    void checkFrames(std::uint64_t more) const;
    void settingsBeforeEvents() const;
    void namedOnce(int line, const Words& w, bool& named);
    std::int32_t keyCode(std::string_view name, std::string& note) const;
    std::size_t frameAtOrBefore(std::int64_t t) const;
    std::pair<std::size_t, std::size_t> framesBetween(std::int64_t from, std::int64_t to) const;
    // The time of frame `i` of the scenario (counted from 0).
    std::int64_t frameTime(std::size_t i) const;
    // The first frame from the latest 'time' statement on whose time is after
    // `t` (or at or after it, with `orAt`); frameCount_ when there is none.
    std::size_t firstFrameAfter(std::int64_t t, bool orAt) const;
    void addFrames(int line, const FrameAction& frames);

    Scenario scenario_;
    std::int64_t step_ = 16;
    std::int64_t now_ = 0;
    float speed_ = 0;
    bool eventsBegun_ = false;
    bool pluginFileNamed_ = false;
    bool atsFileNamed_ = false;
    std::map<int, std::string> unreadable_;
    // Each statement's frames, with the number of the first: the frames'
    // times for the expectations without a time kept for each.
    std::vector<std::pair<std::size_t, FrameAction>> runs_;
    std::size_t frameCount_ = 0;
    std::size_t calls_ = 0;
    std::size_t epochFirst_ = 0;    // first frame since the latest 'time' statement
    std::size_t lastRunFirst_ = 0;  // frames of the latest run/until/frame statement
    std::size_t lastRunEnd_ = 0;
};

// The settings statements, words split, by line, as the first pass found them.
using SettingsStatements = std::vector<std::pair<int, Words>>;

// The settings pre-pass: the author's files (the command line's, else the
// scenario's statements), the `setting` and `ats-ini` lines and the key
// bindings they give, into `parser`'s scenario. A file a statement names that
// cannot be read is left to `parser` to report at that statement's line;
// other errors go to `errors`.
void readScenarioSettings(const SettingsStatements& statements, const std::string& file,
                          const SettingsFiles& given, StatementParser& parser,
                          std::vector<std::string>& errors);

}  // namespace host
