// The scenario's expectations judged over a recorded trace. Each quantity an
// expectation reads (a handle, a slot) is turned once into its runs of equal
// value, so that a window's verdict costs a few binary searches, not a walk
// over its frames: many expectations over long windows stay linear.
#include <algorithm>
#include <map>
#include <tuple>

#include "host/run/runner.h"
#include "po/messages.h"

namespace host {
namespace {

// The frames of a trace as maximal runs of one value of one quantity.
class Series {
public:
    Series(const Expectation& e, const Trace& trace) : frames_(trace.frames.size()) {
        if (e.target == Target::panel || e.target == Target::sound) {
            const auto& history =
                (e.target == Target::panel ? trace.panelHistory : trace.soundHistory)[e.slot];
            // Each entry is a change: runs already, after the 0 before the first.
            if (history.empty() || history.front().first != 0) push(0, 0);
            for (const auto& [frame, value] : history) push(frame, value);
        } else {
            const auto field = handleField(e.target);
            for (std::size_t f = 0; f < frames_; ++f) push(f, trace.frames[f].handles.*field);
        }
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            auto& mine = byValue_[values_[i]];
            const std::size_t before =
                mine.empty() ? 0 : mine.back().framesBefore + length(mine.back().run);
            mine.push_back({i, before});
        }
    }

    std::int32_t at(std::size_t frame) const { return values_[runOf(frame)]; }

    // Frames in [first, last] where the value is `v` (or is not).
    std::size_t count(std::size_t first, std::size_t last, std::int32_t v, bool equal) const {
        const std::size_t n = below(last + 1, v) - below(first, v);
        return equal ? n : last - first + 1 - n;
    }

    // The first frame from `from` to `last` where the value is `v` (or is
    // not), or `last + 1`.
    std::size_t next(std::size_t from, std::size_t last, std::int32_t v, bool equal) const {
        if (from > last) return last + 1;
        const std::size_t run = runOf(from);
        std::size_t found = last + 1;
        if ((values_[run] == v) == equal) {
            found = from;
        } else if (!equal) {
            // Runs are maximal: the next one holds another value.
            found = run + 1 < starts_.size() ? starts_[run + 1] : frames_;
        } else if (const auto it = byValue_.find(v); it != byValue_.end()) {
            const auto later =
                std::upper_bound(it->second.begin(), it->second.end(), run,
                                 [](std::size_t r, const Mark& m) { return r < m.run; });
            if (later != it->second.end()) found = starts_[later->run];
        }
        return std::min(found, last + 1);
    }

private:
    struct Mark {
        std::size_t run;
        std::size_t framesBefore;  // frames of this value in the runs before this one
    };

    static std::int32_t Handles::*handleField(Target t) {
        for (const HandleTarget& h : kHandleTargets)
            if (h.target == t) return h.field;
        return &Handles::constantSpeed;  // not reached: the parser gives only these
    }
    void push(std::size_t frame, std::int32_t value) {
        if (!values_.empty() && values_.back() == value) return;
        if (!starts_.empty() && starts_.back() == frame) {
            values_.back() = value;
            return;
        }
        starts_.push_back(frame);
        values_.push_back(value);
    }
    std::size_t length(std::size_t run) const {
        return (run + 1 < starts_.size() ? starts_[run + 1] : frames_) - starts_[run];
    }
    std::size_t runOf(std::size_t frame) const {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), frame) -
                                        starts_.begin()) -
               1;
    }
    // Frames before `frame` where the value is `v`.
    std::size_t below(std::size_t frame, std::int32_t v) const {
        const auto it = byValue_.find(v);
        if (it == byValue_.end() || frame == 0) return 0;
        const std::size_t run = runOf(frame - 1);
        const auto after = std::upper_bound(it->second.begin(), it->second.end(), run,
                                            [](std::size_t r, const Mark& m) { return r < m.run; });
        if (after == it->second.begin()) return 0;
        const Mark& m = *std::prev(after);
        const std::size_t end = std::min(frame, starts_[m.run] + length(m.run));
        return m.framesBefore + (end - starts_[m.run]);
    }

    std::size_t frames_;
    std::vector<std::size_t> starts_;  // first frame of each run
    std::vector<std::int32_t> values_;
    std::map<std::int32_t, std::vector<Mark>> byValue_;
};

std::string shown(const Expectation& e, std::int32_t v) {
    if (e.target == Target::panel) return panelValueText(v);
    if (e.target == Target::sound) return soundValueText(v);
    return std::to_string(v);
}

// What the trace shows instead of the expectation, or empty when it is met.
std::string verdict(const Expectation& e, const Trace& trace, const Series& s) {
    auto at = [&](std::size_t f) {
        return messages::trf("at %ss", secondsText(trace.frames[f].time));
    };
    switch (e.quantifier) {
        case Quantifier::latest:
        case Quantifier::at:
            if ((s.at(e.first) == e.value) != e.equal)
                return messages::trf("%s (frame %s)", shown(e, s.at(e.first)), at(e.first));
            return {};
        case Quantifier::always:
        case Quantifier::never: {
            // The first frame that breaks it.
            const bool wanted = e.quantifier == Quantifier::never ? e.equal : !e.equal;
            const std::size_t f = s.next(e.first, e.last, e.value, wanted);
            if (f > e.last) return {};
            return shown(e, s.at(f)) + " " + at(f);
        }
        case Quantifier::exactly:
        case Quantifier::atLeast: {
            const std::size_t n = s.count(e.first, e.last, e.value, e.equal);
            const auto wanted = static_cast<std::size_t>(e.count);
            if (e.quantifier == Quantifier::exactly ? n == wanted : n >= wanted) return {};
            std::string where;
            std::size_t f = e.first;
            for (int listed = 0; listed < 5; ++listed, ++f) {
                f = s.next(f, e.last, e.value, e.equal);
                if (f > e.last) break;
                const std::string time = messages::trf("%ss", secondsText(trace.frames[f].time));
                where = where.empty() ? time : messages::trf("%s, %s", where, time);
            }
            if (n > 5) where = messages::trf("%s, ...", where);
            const auto count = static_cast<std::int64_t>(n);
            return where.empty() ? messages::trnf("%d frame", "%d frames", count, count)
                                 : messages::trnf("%d frame (at %s)", "%d frames (at %s)", count,
                                                  count, where);
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> verdicts(const Scenario& scenario, const Trace& trace) {
    std::map<std::tuple<Target, int>, Series> series;
    std::vector<std::string> out;
    out.reserve(scenario.expectations.size());
    for (const Expectation& e : scenario.expectations) {
        if (!e.notChecked.empty()) {
            out.emplace_back();  // nothing to read: the slot is written nowhere
            continue;
        }
        const bool slot = e.target == Target::panel || e.target == Target::sound;
        const auto key = std::make_tuple(e.target, slot ? e.slot : 0);
        auto it = series.find(key);
        if (it == series.end()) it = series.emplace(key, Series(e, trace)).first;
        out.push_back(verdict(e, trace, it->second));
    }
    return out;
}

std::vector<std::string> checkExpectations(const Scenario& scenario, const Trace& trace) {
    return failuresOf(scenario, verdicts(scenario, trace));
}

std::vector<std::string> failuresOf(const Scenario& scenario, const std::vector<std::string>& got) {
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Expectation& e = scenario.expectations[i];
        if (e.notChecked.empty() && !got[i].empty())
            failures.push_back(
                messages::trf("%s:%d: expected %s, got %s", scenario.file, e.line, e.text, got[i]));
    }
    return failures;
}

std::vector<std::string> uncheckedExpectations(const Scenario& scenario) {
    std::vector<std::string> out;
    for (const Expectation& e : scenario.expectations) {
        if (!e.notChecked.empty())
            out.push_back(messages::trf("%s:%d: not checked: expect %s: %s", scenario.file, e.line,
                                        e.text, e.notChecked));
    }
    return out;
}

}  // namespace host
