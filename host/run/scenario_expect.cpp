// The expectations: what an `expect` statement checks, over which frames.
// Judging them against a run is expectations.cpp.
#include <algorithm>
#include <cctype>

#include "host/lint/nearest.h"
#include "host/model/slots.h"
#include "host/run/scenario_parser.h"
#include "po/messages.h"

namespace host {
namespace {

using Error = ScenarioError;

// A slot by number, or by the alias of the meaning `settings` write there;
// slotmap::kOff, with `off` saying why, for a meaning they write nowhere.
int slotNumber(Array array, std::string_view s, const ScenarioSettings& settings,
               std::string& off) {
    // A word that starts with a digit must be a whole slot number from 0 to size - 1. Anything
    // else is looked up as an alias, so a signed number such as -1 goes that way too.
    const SlotMap& slots = settings.slots;
    const int size = array == Array::panel ? kPanelSize : kSoundSize;
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
        const std::int32_t n = parseInt32(s, messages::NC_("scenario number", "slot"));
        if (n < 0 || n >= size) {
            throw Error{array == Array::panel
                            ? messages::trf("unknown slot %s: the host's panel array has slots 0 "
                                            "to %d",
                                            shownWord(s), size - 1)
                            : messages::trf("unknown slot %s: the host's sound array has slots 0 "
                                            "to %d",
                                            shownWord(s), size - 1)};
        }
        return n;
    }
    // An alias names a meaning, not a fixed index: slotOf turns it into the slot the scenario's
    // settings put it at, so the same word can give another index under other settings.
    if (const SlotInfo* meaning = meaningByAlias(array, s)) {
        const int slot = slotOf(array, meaning->slot, slots);
        if (slot != slotmap::kOff) return slot;
        const std::string section(array == Array::panel ? slotmap::kPanelSection
                                                        : slotmap::kSoundSection);
        // offOrigins is keyed by section and key joined with one space. An entry that is absent or
        // empty still leaves a usable reason, with a general name for the settings file.
        const auto origin = settings.offOrigins.find(section + " " + std::string(meaning->key));
        const std::string by = origin != settings.offOrigins.end() && !origin->second.empty()
                                   ? origin->second
                                   : messages::tr("the plugin's settings file");
        // Filling `off` instead of throwing keeps the scenario runnable: the expectation is stored
        // with its reason and later reported as not checked, not as failed.
        off = array == Array::panel
                  ? messages::trf(
                        "%s sets [%s] %s=-1: the plugin writes its panel slot \"%s\" "
                        "nowhere",
                        by, section, meaning->key, meaning->alias)
                  : messages::trf(
                        "%s sets [%s] %s=-1: the plugin writes its sound slot \"%s\" "
                        "nowhere",
                        by, section, meaning->key, meaning->alias);
        return slot;
    }
    std::vector<std::string_view> aliases;
    for (const SlotInfo& info : documentedSlots(array)) aliases.push_back(info.alias);
    const std::string hint = nearestName(s, aliases);
    throw Error{(array == Array::panel ? messages::trf("unknown panel slot \"%s\"", shownWord(s))
                                       : messages::trf("unknown sound slot \"%s\"", shownWord(s))) +
                (hint.empty() ? std::string() : messages::trf(": did you mean \"%s\"?", hint))};
}

}  // namespace

// Gives the index of the last frame whose time is not later than t. With frames 0, 1 and 2 at
// times 0, 16 and 32, t = 20 makes firstFrameAfter give 2, so the result is 1. A time past the
// scenario's clock is refused, since frames still to come could change the answer.
std::size_t StatementParser::frameAtOrBefore(std::int64_t t) const {
    if (t > now_)
        throw Error{
            messages::trf("time %s lies after the current time %s", timeText(t), timeText(now_))};
    const std::size_t after = firstFrameAfter(t, false);
    // Nothing from epochFirst_ on lies at or before t. Without this check the subtraction below
    // would give a frame before epochFirst_, or wrap round when that is 0.
    if (after == epochFirst_)
        throw Error{messages::trf("no frame has run at or before %s", timeText(t))};
    return after - 1;
}

// Turns a time interval into frame indices, both ends inclusive. The flag true lets a frame
// exactly at `from` count, and false puts `end` one past a frame exactly at `to`. With frames 0, 1
// and 2 at times 0, 16 and 32, the interval 16 to 32 gives first = 1 and end = 3, so {1, 2}.
std::pair<std::size_t, std::size_t> StatementParser::framesBetween(std::int64_t from,
                                                                   std::int64_t to) const {
    if (to < from)
        throw Error{messages::trf("the interval ends (%s) before it begins (%s)", timeText(to),
                                  timeText(from))};
    if (to > now_)
        throw Error{messages::trf("the interval ends at %s, after the current time %s",
                                  timeText(to), timeText(now_))};
    const std::size_t first = firstFrameAfter(from, true);
    const std::size_t end = firstFrameAfter(to, false);
    // An interval can fall between two frames, such as 17 to 20 in steps of 16. It is an error
    // here, because a check over no frames would have nothing to judge.
    if (first >= end)
        throw Error{messages::trf("no frame runs between %s and %s", timeText(from), timeText(to))};
    return {first, end - 1};
}

// Reads the statement from left to right with one cursor, `i`: target, slot for an array,
// operator, value, then an optional quantifier and window. Errors are thrown, and the expectation
// is stored as the last step, so a bad statement leaves nothing behind in scenario_.
void StatementParser::expectation(int line, const Words& w) {
    const std::string usage = statementUsage(Verb::expect);
    Expectation e;
    e.line = line;
    for (std::size_t i = 1; i < w.size(); ++i) e.text += (i > 1 ? " " : "") + w[i];
    std::size_t i = 1;
    // Takes the next word and moves on. A statement that stops too early ends in the usage message
    // wherever the missing word was due.
    auto next = [&]() -> const std::string& {
        if (i >= w.size()) throw Error{messages::trf("usage: %s", usage)};
        return w[i++];
    };
    const std::string& target = next();
    if (target == words::panel || target == words::sound) {
        const Array array = target == words::panel ? Array::panel : Array::sound;
        e.target = array == Array::panel ? Target::panel : Target::sound;
        // When the meaning is written nowhere, e.slot becomes slotmap::kOff and e.notChecked holds
        // why. The rest of the statement is still parsed, so its mistakes are reported all the
        // same.
        e.slot = slotNumber(array, next(), scenario_, e.notChecked);
    } else {
        const auto handle = std::find_if(kHandleTargets.begin(), kHandleTargets.end(),
                                         [&](const HandleTarget& h) { return h.word == target; });
        if (handle == kHandleTargets.end())
            throw Error{
                messages::trf("unknown expectation target \"%s\": %s", shownWord(target), usage)};
        e.target = handle->target;
    }
    const std::string& op = next();
    if (op != words::equal && op != words::unequal)
        throw Error{messages::trf("expected = or != after the target, got \"%s\"", shownWord(op))};
    e.equal = op == words::equal;
    e.value = parseValue(next());

    // Without a quantifier the last frame run so far is checked, so the statement's place in the
    // scenario matters: later frames do not move it.
    if (i == w.size()) {
        if (frameCount_ == 0) throw Error{messages::tr("no frame has run yet")};
        e.quantifier = Quantifier::latest;
        e.first = e.last = frameCount_ - 1;
        scenario_.expectations.push_back(std::move(e));
        return;
    }
    const std::string& q = next();
    // Caught here because the word would otherwise be read as a count, with a misleading error.
    // The message splits e.text before "from" to show where the quantifier belongs.
    if (q == words::from) {
        throw Error{messages::trf(
            "a window (from TIME to TIME) needs a quantifier before it: always, never, "
            "once, N times or at least N times, e.g. \"expect %s always %s\"",
            e.text.substr(0, e.text.find(" from")),
            e.text.substr(std::min(e.text.size(), e.text.find(" from") + 1)))};
    }
    // "at" has two meanings: "at TIME" picks one frame, while "at least N times" is a count and
    // goes to the branch below.
    if (q == words::at && !(i < w.size() && w[i] == "least")) {
        e.quantifier = Quantifier::at;
        e.first = e.last = frameAtOrBefore(parseTime(next()));
    } else {
        // Reads "N times" or "N time" from the cursor. Zero is accepted, so "0 times" demands that
        // no frame match.
        auto count = [&](Quantifier kind) {
            e.quantifier = kind;
            const std::string& number = next();
            e.count = parseInt32(number, messages::NC_("scenario number", "count"));
            if (e.count < 0) throw Error{messages::tr("a count cannot be negative")};
            const std::string& times = next();
            if (times != "times" && times != "time")
                throw Error{messages::trf("expected \"times\" after the count %s", number)};
        };
        if (q == words::always) {
            e.quantifier = Quantifier::always;
        } else if (q == "never") {
            e.quantifier = Quantifier::never;
        } else if (q == "once") {
            e.quantifier = Quantifier::exactly;
            e.count = 1;
        } else if (q == words::at) {
            ++i;  // "least"
            count(Quantifier::atLeast);
        } else {
            // No keyword matched, so q itself should be the number. Stepping back lets count()
            // read it again: in "3 times" the cursor returns to "3".
            --i;
            count(Quantifier::exactly);
        }
        if (i < w.size() && w[i] == words::from) {
            ++i;
            const std::int64_t from = parseTime(next());
            // "to" may be left out: the window then runs up to the scenario's current time.
            std::int64_t to = now_;
            if (i < w.size() && w[i] == words::to) {
                ++i;
                to = parseTime(next());
            }
            std::tie(e.first, e.last) = framesBetween(from, to);
        } else {
            // Without a window the quantifier covers the frames of the latest run. lastRunEnd_ is
            // one past its last frame, so equal bounds mean there are none, and e.last, which is
            // inclusive, needs the - 1.
            if (lastRunEnd_ == lastRunFirst_)
                throw Error{
                    messages::tr("no frames to check: give \"from TIME to TIME\" or run first")};
            e.first = lastRunFirst_;
            e.last = lastRunEnd_ - 1;
        }
    }
    // Leftover words are refused, so a misspelt window cannot pass unnoticed and leave the check
    // on other frames than intended.
    if (i != w.size()) throw Error{messages::trf("unexpected \"%s\"; usage: %s", w[i], usage)};
    scenario_.expectations.push_back(std::move(e));
}

}  // namespace host
