// The statements: the verb table the parser dispatches through, and the
// handler of each verb. Times, speeds and words are read by scenario_text.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "abi/keys.h"
#include "host/lint/nearest.h"
#include "host/run/scenario_parser.h"
#include "host/run/settings_files.h"
#include "po/messages.h"
#include "settings/keys.h"

namespace host {
namespace {

using Error = ScenarioError;

// One row of the verb table: how many words a statement may have, what its usage message shows,
// and the member function that handles it. A handler can index up to minWords - 1 without
// checking, since statement() compares the counts first.
struct StatementRule {
    Verb verb;
    std::size_t minWords;    // the verb included
    std::size_t maxWords;    // 0: any number
    std::string_view usage;  // after the verb
    // All handlers share this signature so that one table can hold them; those that don't need the
    // line number or the words leave the parameter unnamed.
    void (StatementParser::*handler)(int line, const Words& w);
};

using P = StatementParser;
// Shared by run and until. Their rows give no upper word count because the three forms have 2, 4
// or 6 words, which drive() tells apart.
constexpr std::string_view kDrive = "TIME [at SPEED | from SPEED to SPEED]";
// The usages' words in brackets are translated where they are shown.
constexpr std::string_view kSetting =
    messages::N_("SECTION KEY VALUE (quote a value with spaces, \"\" for empty)");
constexpr std::string_view kSettingsFile = messages::N_("PATH (relative to the scenario's folder)");

// In Verb order: a row per statement.
constexpr std::array<StatementRule, kVerbCount> kStatements = {{
    {Verb::title, 1, 0, "TEXT", &P::title},
    {Verb::step, 2, 2, "TIME", &P::step},
    {Verb::setting, 4, 4, kSetting, &P::setting},
    {Verb::atsIni, 4, 4, kSetting, &P::setting},
    {Verb::settingsFile, 2, 2, kSettingsFile, &P::settingsFile},
    {Verb::atsIniFile, 2, 2, kSettingsFile, &P::atsIniFile},
    {Verb::setVehicleSpec, 1, 1, "", &P::setVehicleSpec},
    {Verb::initialize, 1, 2, "[MODE]", &P::initialize},
    {Verb::load, 1, 1, "", &P::load},
    {Verb::dispose, 1, 1, "", &P::dispose},
    {Verb::horn, 1, 2, "[N]", &P::horn},
    {Verb::signal, 2, 2, "N", &P::signal},
    {Verb::power, 2, 2, "N", &P::notch},
    {Verb::brake, 2, 2, "N", &P::notch},
    {Verb::reverser, 2, 2, "N", &P::notch},
    {Verb::speed, 2, 2, "KMH", &P::speed},
    {Verb::key, 3, 3, "(down | up) KEY", &P::key},
    {Verb::press, 2, 2, "KEY", &P::press},
    {Verb::door, 2, 2, "(open | close)", &P::door},
    {Verb::beacon, 3, 3, "TYPE VALUE", &P::beacon},
    {Verb::frame, 1, 2, "[TIME]", &P::frame},
    {Verb::run, 2, 0, kDrive, &P::run},
    {Verb::until, 2, 0, kDrive, &P::until},
    {Verb::time, 2, 2, "TIME", &P::time},
    {Verb::expect, 1, 0,
     "(panel SLOT | sound SLOT | power | brake | reverser | constant-speed) (= | !=) VALUE "
     "[at TIME | (always | never | once | N times | at least N times) [from TIME [to TIME]]]",
     &P::expectation},
}};

// rule() indexes the table by the verb's value, so row i must hold the verb whose value is i. A
// row out of place would send a statement to another verb's handler; checking it at compile time
// turns that into a build error.
constexpr bool inVerbOrder() {
    for (std::size_t i = 0; i < kStatements.size(); ++i) {
        if (static_cast<std::size_t>(kStatements[i].verb) != i) return false;
    }
    return true;
}
static_assert(inVerbOrder(), "a row per verb, in Verb order");

// A plain index with no search, which holds only while inVerbOrder() does.
const StatementRule& rule(Verb verb) { return kStatements[static_cast<std::size_t>(verb)]; }

// Returns the error instead of throwing it, so the throw stays visible in the caller and ends its
// control flow there.
Error usageError(Verb verb) { return Error{messages::trf("usage: %s", statementUsage(verb))}; }

// The bindings: the key table's text keys.
const std::vector<std::string_view>& bindingNames() {
    // Built on the first call and kept, since keyCode() walks this list for each key it looks up.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const SettingKey& k : kSettingKeys) {
            if (!k.isInt) out.push_back(k.name);
        }
        return out;
    }();
    return names;
}

// Separates the names with ", " and gives an empty string for an empty list.
std::string joined(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

}  // namespace

// The verb's word, a space and the usage; a verb with an empty usage gives its word alone, with no
// trailing space. Only the two settings usages go through translation, as the others consist of
// fixed words and placeholders.
std::string statementUsage(Verb verb) {
    const StatementRule& r = rule(verb);
    std::string text(verbWord(verb));
    if (!r.usage.empty())
        text += " " + (r.usage == kSetting || r.usage == kSettingsFile ? messages::tr(r.usage)
                                                                       : std::string(r.usage));
    return text;
}

// Needs at least one word, because w[0] is read at once; parseScenario passes on only lines that
// have words. The handler runs only once the verb is known and the word count fits its row.
void StatementParser::statement(int line, const Words& w) {
    const std::optional<Verb> verb = verbNamed(w[0]);
    if (!verb) {
        const std::string hint = nearestName(w[0], kVerbWords);
        throw Error{messages::trf("unknown statement \"%s\"", shownWord(w[0])) +
                    (hint.empty() ? "" : messages::trf(": did you mean \"%s\"?", hint))};
    }
    const StatementRule& r = rule(*verb);
    // A maxWords of 0 lifts the upper limit, so "run TIME at" with its 3 words passes here and is
    // refused later by drive().
    if (w.size() < r.minWords || (r.maxWords != 0 && w.size() > r.maxWords))
        throw usageError(*verb);
    (this->*r.handler)(line, w);
}

// Keeps one call at the current time without moving the clock. From here on settings statements
// are refused. The count goes up before the comparison, so the call that reaches the limit exactly
// is still kept and the next one throws.
void StatementParser::call(int line, CallId c, std::int32_t a, std::int32_t b, std::string note) {
    beginEvents();
    // Every call is kept for the timeline, like every frame.
    if (++calls_ > kScenarioCallLimit) {
        throw Error{
            messages::trf("a scenario makes at most %d calls: split it", kScenarioCallLimit)};
    }
    scenario_.actions.push_back(
        {line, static_cast<std::int32_t>(now_), CallAction{c, a, b, std::move(note)}});
}

// Must run before addFrames() and before the clock moves, so that a refused statement leaves the
// frame count, the runs and the time as they were.
void StatementParser::checkFrames(std::uint64_t more) const {
    if (frameCount_ + more <= kScenarioFrameLimit) return;
    char days[32];
    // Frames times 16 ms, divided by the 86,400,000 ms of a day: 5,400,000 frames would show as
    // 1.0.
    std::snprintf(days, sizeof days, "%.1f",
                  static_cast<double>(kScenarioFrameLimit) * 16 / (24 * 3600 * 1000.0));
    throw Error{
        messages::trf("the scenario would run %d frames; a scenario runs at most %d (%s "
                      "days at the default 16 ms step): split the drive, or take a "
                      "longer step",
                      frameCount_ + more, kScenarioFrameLimit, days)};
}

// Stores a whole run as one entry, however many frames it has. The entry is numbered before the
// count grows, so runs_ stays sorted by first frame, as frameTime() needs. With 100 frames kept
// and 50 added, the entry starts at 100 and the latest run is the half-open range 100 to 150.
void StatementParser::addFrames(int line, const FrameAction& frames) {
    lastRunFirst_ = frameCount_;
    runs_.emplace_back(frameCount_, frames);
    frameCount_ += frames.count;
    lastRunEnd_ = frameCount_;
    // The action carries the time at which the run ends, while a call carries the time at which it
    // is made.
    scenario_.actions.push_back({line, static_cast<std::int32_t>(frames.until), frames});
}

// Finds the first run that starts after frame i and steps back to the one that holds it. With runs
// starting at 0 and 100, frame 120 is frame 20 of the second. Needs i below frameCount_: with no
// runs there would be nothing to step back to.
std::int64_t StatementParser::frameTime(std::size_t i) const {
    const auto after = std::upper_bound(
        runs_.begin(), runs_.end(), i,
        [](std::size_t f, const std::pair<std::size_t, FrameAction>& r) { return f < r.first; });
    const auto& [first, run] = *std::prev(after);
    return run.time(i - first);
}

// A binary search over frame numbers, with each time worked out by frameTime() when it is needed.
std::size_t StatementParser::firstFrameAfter(std::int64_t t, bool orAt) const {
    // Frames since the latest 'time' statement run in time order.
    std::size_t lo = epochFirst_, hi = frameCount_;
    // Frames before lo have failed the test and those from hi on have passed it; the loop ends
    // when the two meet. If none passes, lo ends at frameCount_.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::int64_t m = frameTime(mid);
        // With frames at 16, 32 and 48 and t = 32, orAt finds the second frame; without it, the
        // third.
        if (orAt ? m >= t : m > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Adds the frames from the current time to `until` as one run, then moves the clock there. All
// checks come before the first change of state. Without a ramp, the start and end speed are both
// the held speed.
void StatementParser::frames(int line, std::int64_t until,
                             std::optional<std::pair<float, float>> ramp) {
    const std::int64_t start = now_;
    const std::int64_t duration = until - start;
    if (duration <= 0)
        throw Error{messages::trf("nothing to run: the time is already %s", timeText(start))};
    // Actions keep their time as a 32-bit integer, so a later time would not survive the cast in
    // addFrames().
    if (until > std::numeric_limits<std::int32_t>::max())
        throw Error{messages::tr("time runs past the 32-bit millisecond range")};
    // Rounds up, so a remainder shorter than a step still gets a frame: 100 ms at a 16 ms step is
    // (100 + 15) / 16 = 7 frames, where six steps cover only 96 ms.
    const auto count = static_cast<std::uint64_t>((duration + step_ - 1) / step_);
    checkFrames(count);
    addFrames(line, {start, step_, until, ramp ? ramp->first : speed_, ramp ? ramp->second : speed_,
                     ramp.has_value(), static_cast<std::size_t>(count)});
    // The clock lands on the time asked for, even when it is no multiple of the step.
    now_ = until;
    // The speed a ramp ends at is held by the frames that follow, until another statement changes
    // it.
    if (ramp) speed_ = ramp->second;
}

// Tries the name as a binding, then as a key name, then as a number, and throws if none fits.
// `note` receives the text kept with the call: the key first, then the binding or bindings that
// use it.
std::int32_t StatementParser::keyCode(std::string_view name, std::string& note) const {
    for (std::string_view b : bindingNames()) {
        if (name != b) continue;
        // at() throws if the binding is absent, so the settings pre-pass must have filled
        // scenario_.bindings with each of these names before a key statement is parsed.
        const Binding& bound = scenario_.bindings.at(std::string(b));
        const std::int32_t code = keyCodeOf(bound.key);
        if (code == kNoKey) {
            // The binding's own line has the lint's finding; this says which.
            throw Error{bound.origin.empty()
                            ? messages::trf("%s is bound to \"%s\" (by default), which names no "
                                            "key, so the scenario cannot press it",
                                            name, bound.key)
                            : messages::trf("%s is bound to \"%s\" by %s, which names no key, "
                                            "so the scenario cannot press it",
                                            name, bound.key, bound.origin)};
        }
        note = bound.key + " = " + std::string(name);
        return code;
    }
    const std::int32_t code = keyCodeOf(name);
    if (code != kNoKey) {
        note = std::string(name);
        // Several bindings may share a key, so each one whose key text equals this name is added
        // to the note.
        for (std::string_view b : bindingNames()) {
            if (scenario_.bindings.at(std::string(b)).key == name) note += " = " + std::string(b);
        }
        return code;
    }
    // Comes after the names, so a key name starting with a digit would still be taken as a name.
    // The empty check guards name[0].
    if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-')) {
        note = messages::trf("code %s", name);
        return parseInt32(name, messages::NC_("scenario number", "key code"));
    }
    // A misspelt word may have been meant as a binding or as a key, so the hint is sought among
    // both.
    std::vector<std::string_view> known(bindingNames().begin(), bindingNames().end());
    known.insert(known.end(), kKeyNames.begin(), kKeyNames.end());
    const std::string hint = nearestName(name, known);
    throw Error{messages::trf("unknown key \"%s\"", shownWord(name)) +
                (hint.empty() ? messages::trf(": give a key name (S, A1 .. C2, D .. L), a binding "
                                              "(%s) or a code",
                                              joined(bindingNames()))
                              : messages::trf(": did you mean \"%s\"?", hint))};
}

// Joins the words with single spaces. A title with no text sets an empty one, and a later title
// replaces an earlier one.
void StatementParser::title(int, const Words& w) {
    std::string t;
    for (std::size_t i = 1; i < w.size(); ++i) t += (i > 1 ? " " : "") + w[i];
    scenario_.title = t;
}

// Applies to the frames that follow; runs already added keep the step they were stored with. Zero
// must be refused because frames() divides by the step. It doesn't count as an event, so settings
// may still come after it.
void StatementParser::step(int, const Words& w) {
    const std::int64_t step = parseTime(w[1]);
    if (step <= 0) throw Error{messages::tr("the frame step must be positive")};
    step_ = step;
}

// Events begin with any call and also with speed, frame, run, until and time, even where these
// make no call.
void StatementParser::settingsBeforeEvents() const {
    if (eventsBegun_) {
        throw Error{
            messages::tr("settings must come before the first call or frame: the plugin "
                         "reads them when it is loaded")};
    }
}

// The line itself was taken in the first pass, with the bindings.
void StatementParser::setting(int, const Words&) { settingsBeforeEvents(); }

// The file itself is read in the first pass (the bindings need it); here only
// its place and count are checked.
void StatementParser::namedOnce(int line, const Words& w, bool& named) {
    // Place and count are checked before the read error is thrown, so a misplaced statement is
    // reported as such. `named` is the caller's flag for its own kind of file, and it is set even
    // when the file could not be read, so a second statement is still refused.
    settingsBeforeEvents();
    if (named)
        throw Error{messages::trf("a second %s statement: a scenario names at most one", w[0])};
    named = true;
    if (const auto it = unreadable_.find(line); it != unreadable_.end()) throw Error{it->second};
}

void StatementParser::settingsFile(int line, const Words& w) {
    namedOnce(line, w, pluginFileNamed_);
}

void StatementParser::atsIniFile(int line, const Words& w) { namedOnce(line, w, atsFileNamed_); }

// The first SetVehicleSpec or Initialize anywhere takes the host's own pair
// away; when calls or frames come before it, they meet a plugin not yet set
// up, which an author who meant a restart would not guess: say so.
void StatementParser::ownStart(int line, std::string_view what) {
    // Already cleared by an earlier SetVehicleSpec or Initialize: the note is given at most once.
    if (!scenario_.autoStart) return;
    scenario_.autoStart = false;
    // Counts every frame of a run, not the run as one, and every call but Load, which has to come
    // first anyway. A load, a horn and a run of 10 frames make 11.
    std::size_t before = 0;
    for (const Action& a : scenario_.actions) {
        if (const auto* f = std::get_if<FrameAction>(&a.what))
            before += f->count;
        else
            before += std::get<CallAction>(a.what).call != CallId::Load;
    }
    if (before == 0) return;
    // A note, not an error: the scenario is still accepted.
    scenario_.notes.emplace_back(
        line, messages::trnf("the scenario calls %s here, so the host makes no SetVehicleSpec "
                             "and Initialize of its own after loading: the %d call or frame "
                             "before this line meet a plugin not yet set up (doorlock, for one, "
                             "takes effect at SetVehicleSpec); write SetVehicleSpec and "
                             "Initialize first to start it as a host would",
                             "the scenario calls %s here, so the host makes no SetVehicleSpec "
                             "and Initialize of its own after loading: the %d calls and frames "
                             "before this line meet a plugin not yet set up (doorlock, for one, "
                             "takes effect at SetVehicleSpec); write SetVehicleSpec and "
                             "Initialize first to start it as a host would",
                             static_cast<std::int64_t>(before), what, before));
}

// ownStart() must come before call(), which appends to the actions: the other way round, this
// statement would count itself among the calls made too early.
void StatementParser::setVehicleSpec(int line, const Words&) {
    ownStart(line, "SetVehicleSpec");
    call(line, CallId::SetVehicleSpec);
}

// The mode is 0 when none is given. As in setVehicleSpec(), ownStart() looks at the actions before
// this call joins them.
void StatementParser::initialize(int line, const Words& w) {
    ownStart(line, "Initialize");
    call(line, CallId::Initialize,
         w.size() == 2 ? parseInt32(w[1], messages::NC_("scenario number", "mode")) : 0);
}

void StatementParser::load(int line, const Words&) {
    scenario_.autoLoad = false;
    call(line, CallId::Load);
}

void StatementParser::dispose(int line, const Words&) {
    scenario_.autoDispose = false;
    call(line, CallId::Dispose);
}

void StatementParser::horn(int line, const Words& w) {
    call(line, CallId::HornBlow,
         w.size() == 2 ? parseInt32(w[1], messages::NC_("scenario number", "horn")) : 0);
}

void StatementParser::signal(int line, const Words& w) {
    call(line, CallId::SetSignal, parseInt32(w[1], messages::NC_("scenario number", "signal")));
}

// Serves power, brake and reverser, told apart by the statement's own word. The last case takes
// whatever is left, so another verb routed here would become SetReverser.
void StatementParser::notch(int line, const Words& w) {
    const Verb verb = *verbNamed(w[0]);
    const CallId c = verb == Verb::power   ? CallId::SetPower
                     : verb == Verb::brake ? CallId::SetBrake
                                           : CallId::SetReverser;
    call(line, c, parseInt32(w[1], messages::NC_("scenario number", "notch")));
}

// Makes no call and adds no frame: it sets the speed that later frames hold. It still begins the
// events, so no settings may follow.
void StatementParser::speed(int, const Words& w) {
    beginEvents();
    speed_ = parseSpeed(w[1]);
}

// The direction is checked before the key is looked up, so a wrong one gets the usage message and
// not a complaint about the key.
void StatementParser::key(int line, const Words& w) {
    if (w[1] != words::down && w[1] != words::up) throw usageError(Verb::key);
    std::string note;
    const std::int32_t code = keyCode(w[2], note);
    call(line, w[1] == words::down ? CallId::KeyDown : CallId::KeyUp, code, 0, note);
}

// Both calls are kept at the same time with no frame between them, and they count as two towards
// the call limit. To hold a key over frames, a scenario needs key down, a run and key up.
void StatementParser::press(int line, const Words& w) {
    std::string note;
    const std::int32_t code = keyCode(w[1], note);
    call(line, CallId::KeyDown, code, 0, note);
    call(line, CallId::KeyUp, code, 0, note);
}

void StatementParser::door(int line, const Words& w) {
    if (w[1] != words::open && w[1] != words::close) throw usageError(Verb::door);
    call(line, w[1] == words::open ? CallId::DoorOpen : CallId::DoorClose);
}

void StatementParser::beacon(int line, const Words& w) {
    call(line, CallId::SetBeaconData,
         parseInt32(w[1], messages::NC_("scenario number", "beacon type")),
         parseInt32(w[2], messages::NC_("scenario number", "beacon value")));
}

// Without a time it advances one step, which frames() turns into exactly one frame: (16 + 15) / 16
// = 1 at a 16 ms step.
void StatementParser::frame(int line, const Words& w) {
    beginEvents();
    if (w.size() == 1) return frames(line, now_ + step_, std::nullopt);
    // One frame at exactly this time, e.g. at 0 before any step.
    const std::int64_t t = parseTime(w[1]);
    // The current time itself is allowed, unlike in frames(), so a frame can stand at 0 or share
    // the time of the one before it.
    if (t < now_)
        throw Error{messages::trf("time goes backwards: frame at %s but the time is already %s",
                                  timeText(t), timeText(now_))};
    checkFrames(1);
    now_ = t;
    // A run of one frame that starts and ends at t, with a step of 0 because there is no second
    // frame to reach.
    addFrames(line, {t, 0, t, speed_, speed_, false, 1});
}

// Picks the form by word count and keywords: 2 words hold the current speed, 4 set a speed, 6 ramp
// between two. Anything else, such as 3 or 5 words, gets the usage of the verb that was written.
void StatementParser::drive(int line, const Words& w, std::int64_t until) {
    if (w.size() == 2) return frames(line, until, std::nullopt);
    if (w.size() == 4 && w[2] == words::at) {
        // Set before frames(), which reads it for the run; it also stays in force afterwards.
        speed_ = parseSpeed(w[3]);
        return frames(line, until, std::nullopt);
    }
    if (w.size() == 6 && w[2] == words::from && w[4] == words::to)
        return frames(line, until, std::make_pair(parseSpeed(w[3]), parseSpeed(w[5])));
    throw usageError(*verbNamed(w[0]));
}

// The time is a duration counted from the current time; a duration of zero is refused in frames().
void StatementParser::run(int line, const Words& w) {
    beginEvents();
    drive(line, w, now_ + parseTime(w[1]));
}

void StatementParser::until(int line, const Words& w) {
    beginEvents();
    const std::int64_t t = parseTime(w[1]);
    // Checked here although frames() would refuse it too, so that the message can point to the
    // time statement.
    if (t <= now_) {
        throw Error{
            messages::trf("time goes backwards: until %s but the time is already %s (use "
                          "\"time\" to set the clock back)",
                          timeText(t), timeText(now_))};
    }
    drive(line, w, t);
}

// Moves the clock in either direction without running frames. Frame times may then go back, so the
// search range of firstFrameAfter() restarts here: its binary search needs times in ascending
// order. Frames added before this stay in runs_ and keep their numbers.
void StatementParser::time(int, const Words& w) {
    beginEvents();
    now_ = parseTime(w[1]);
    epochFirst_ = frameCount_;
}

}  // namespace host
