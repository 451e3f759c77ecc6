#include "host/replay/scenario_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/model/scenario.h"
#include "host/model/slots.h"
#include "host/replay/recording_trace.h"
#include "host/report/clean_text.h"
#include "host/run/scenario_lines.h"

namespace host {
namespace {

// The settings lines of a captured INI file, or a comment when it was absent.
void settingLines(std::ostream& out, Verb verb, const rec::CapturedFile& f) {
    if (!f.present) {
        out << "# " << printable(f.name) << " did not exist when the plugin was loaded\n";
        return;
    }
    out << settingStatements(verb, f.name, f.bytes);
}

// The alias of the meaning written at `slot`; the scenario's setting lines
// carry the same mapping, so the alias reads back as this slot.
std::string slotName(Array array, int slot, const SlotMap& slots) {
    if (const SlotInfo* info = slotInfo(array, slot, slots)) return std::string(info->alias);
    return std::to_string(slot);
}

void call(std::ostream& out, const rec::Event& e) {
    const auto call = static_cast<CallId>(e.tag);
    if (call == CallId::GetPluginVersion) {
        out << "# GetPluginVersion() answered " << e.args[0] << "\n";
        return;
    }
    // SetBeaconData's value is its record's fourth word.
    if (const std::string line = callStatement(call, e.args[0], e.args[3]); !line.empty())
        out << line << "\n";
}

// What the recorder dropped at a gap, said where it was: the next frame's
// time then jumps over the frames that are not there (`next`: that time,
// when a frame came before the gap and one after it).
void gapComment(std::ostream& out, const rec::Gap* g, std::optional<std::int64_t> before,
                std::optional<std::int64_t> next) {
    out << "# a gap in the recording: the recorder dropped ";
    if (g) {
        out << g->frames << (g->frames == 1 ? " frame" : " frames") << " and " << g->calls
            << (g->calls == 1 ? " call" : " calls") << " here";
    } else {
        out << "frames here";
    }
    out << " (its writer stalled)";
    if (before && next) out << "; the time jumps from " << *before << " ms to " << *next << " ms";
    out << "\n";
}

// To the bit: -0 is not 0, and a NaN is the NaN recorded.
// NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what is compared
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Frames held back for one `run`: at most this many, so that memory stays
// bounded on any drive (a longer stretch becomes several statements).
constexpr std::size_t kMostPending = std::size_t{1} << 20;

class Writer {
public:
    Writer(std::ostream& out, const rec::Recording& r, const ConvertOptions& options)
        : out_(&out), file_(out), options_(options), slots_(recordingSlots(r)) {}

    void step(const rec::Step& step) {
        const rec::Event& e = step.event;
        if (e.tag == rec::kTagGap) {
            flush();
            keepAfterGap();
            gaps_.push_back({step.gap ? std::optional<rec::Gap>(*step.gap) : std::nullopt,
                             sawFrame_ ? std::optional<std::int64_t>(lastFrameTime_) : std::nullopt,
                             {}});
            out_ = &afterGap_;
            return;
        }
        if (e.tag != rec::kTagElapseIndex) {
            flush();
            call(*out_, e);
            return;
        }
        frame(e, *step.frame, step.changes);
    }

    std::size_t finish() {
        flush();
        endGap();
        return written_;
    }

private:
    struct Pending {
        std::int64_t time;
        float speed;
    };

    // A gap waits for the time of the frame after it: its comment says how
    // far the time jumps. What comes between is held with it.
    struct PendingGap {
        std::optional<rec::Gap> gap;
        std::optional<std::int64_t> before;
        std::string after;
    };

    void keepAfterGap() {
        if (gaps_.empty()) return;
        gaps_.back().after += afterGap_.str();
        afterGap_.str({});
    }

    // Each gap's comment once the time after it is known, then what came
    // after it.
    void endGap(std::optional<std::int64_t> next = std::nullopt) {
        if (gaps_.empty()) return;
        keepAfterGap();
        out_ = &file_;
        for (const PendingGap& g : gaps_) {
            gapComment(file_, g.gap ? &*g.gap : nullptr, g.before, next);
            file_ << g.after;
        }
        gaps_.clear();
    }

    // Whether `v` goes on from the pending frames: held, or one step then
    // held, or along a line (checked exactly when they are written).
    bool continues(float v) const {
        const float last = pending_.back().speed;
        if (same(v, last) && allSame_) return true;
        const float previous = pending_.size() > 1 ? pending_[pending_.size() - 2].speed : speed_;
        const double slope = static_cast<double>(v) - last;
        const double before = static_cast<double>(last) - previous;
        const double scale = std::max(
            {1.0, std::fabs(static_cast<double>(v)), std::fabs(static_cast<double>(previous))});
        return std::fabs(slope - before) <= 3e-6 * scale;
    }

    void frame(const rec::Event& e, const rec::Frame& f, const rec::SlotChange* changes) {
        endGap(f.state.time);
        const float s = std::isfinite(f.state.speed) ? f.state.speed : 0.0f;
        const std::int64_t t = f.state.time;
        lastFrameTime_ = t;
        sawFrame_ = true;
        bool expectations = false;
        if (options_.expect) {
            expectations = f.changeCount > 0 || e.frame == 0 ||
                           std::memcmp(&f.handles, &last_, sizeof last_) != 0;
        }
        if (!expectations && f.hostCount == 0 && !pending_.empty() &&
            pending_.size() < kMostPending && t - pending_.back().time == pendingStep_ &&
            continues(s)) {
            allSame_ = allSame_ && same(s, pending_.back().speed);
            pending_.push_back({t, s});
            return;
        }
        flush();
        for (std::uint32_t k = 0; k < f.hostCount; ++k) {
            const rec::SlotChange& c = changes[f.hostFirst + k];
            *out_ << "# the host set " << (c.key & 1 ? "sound " : "panel ") << (c.key >> 1)
                  << " to " << c.value << " before this frame (a scenario cannot)\n";
        }
        if (!std::isfinite(f.state.speed))
            *out_ << "# the recorded speed was " << speedText(f.state.speed) << "\n";
        if (!expectations && t > now_) {
            pendingStep_ = t - now_;
            pending_.push_back({t, s});
            allSame_ = true;
            return;
        }
        speedLine(s);
        if (t < now_) *out_ << statementLine(Verb::time, timeWord(t)) << "\n";
        *out_ << statementLine(Verb::frame, timeWord(t)) << "\n";
        ++written_;
        now_ = t;
        if (!options_.expect) return;
        for (const auto& [name, target, field] : kHandleTargets) {
            if (f.handles.*field != last_.*field || e.frame == 0)
                *out_ << statementLine(Verb::expect, std::string(name) + " " +
                                                         std::string(words::equal) + " " +
                                                         std::to_string(f.handles.*field))
                      << "\n";
        }
        last_ = f.handles;
        for (std::uint32_t k = 0; k < f.changeCount; ++k) {
            const rec::SlotChange& c = changes[f.changeFirst + k];
            const Array array = keyArray(c.key);
            *out_ << statementLine(
                         Verb::expect,
                         std::string(array == Array::panel ? words::panel : words::sound) + " " +
                             slotName(array, keySlot(c.key), slots_) + " " +
                             std::string(words::equal) + " " + valueText(array, c.value))
                  << "\n";
        }
    }

    void speedLine(float s) {
        if (same(s, speed_)) return;
        *out_ << statementLine(Verb::speed, speedText(s)) << "\n";
        speed_ = s;
    }

    void run(std::int64_t duration, const std::string& ramp = {}) {
        if (pendingStep_ != step_)
            *out_ << statementLine(Verb::step, timeWord(pendingStep_)) << "\n";
        step_ = pendingStep_;
        *out_ << statementLine(Verb::run, timeWord(duration) + ramp) << "\n";
    }

    // The pending frames as one `run` where that gives each its time and
    // speed exactly, else a `frame` each.
    void flush() {
        if (pending_.empty()) return;
        written_ += pending_.size();
        const Pending last = pending_.back();
        const std::int64_t duration = last.time - now_;
        const float first = pending_.front().speed;
        bool ramp = pending_.size() > 1;
        for (const Pending& p : pending_)
            ramp = ramp && same(p.speed, rampSpeed(speed_, last.speed, p.time - now_, duration));
        if (pending_.size() == 1) {
            speedLine(first);
            *out_ << statementLine(Verb::frame, timeWord(last.time)) << "\n";
        } else if (allSame_) {
            speedLine(first);
            run(duration);
        } else if (ramp) {
            run(duration, " " + std::string(words::from) + " " + speedText(speed_) + " " +
                              std::string(words::to) + " " + speedText(last.speed));
            speed_ = last.speed;
        } else {
            for (const Pending& p : pending_) {
                speedLine(p.speed);
                *out_ << statementLine(Verb::frame, timeWord(p.time)) << "\n";
            }
        }
        now_ = last.time;
        pending_.clear();
    }

    std::ostream* out_;
    std::ostream& file_;
    std::ostringstream afterGap_;  // what follows a gap until the next frame's time is known
    const ConvertOptions& options_;
    const SlotMap slots_;
    std::int64_t now_ = 0, step_ = 16, pendingStep_ = 0, lastFrameTime_ = 0;
    float speed_ = 0;
    std::vector<Pending> pending_;
    bool allSame_ = true;  // the pending frames all have the first one's speed
    Handles last_{};
    std::size_t written_ = 0;
    bool sawFrame_ = false;
    std::vector<PendingGap> gaps_;
};

}  // namespace

std::size_t writeScenario(std::ostream& out, const rec::Source& source,
                          const ConvertOptions& options) {
    const rec::Recording& r = source.recording();
    out << "# Made by atshost convert from the recording " << options.source << " of "
        << printable(r.header.pluginName) << " (atsrec " << printable(r.header.proxyVersion) << ", "
        << printable(r.header.architecture) << ").\n"
        << "# Every call and frame in the recorded order; the host's own words of each\n"
        << "# frame and of SetVehicleSpec are not carried, a plugin of this kind reads none.\n";
    out << statementLine(Verb::title, quoteWord("Recorded drive: " + options.source)) << "\n";
    for (const rec::CapturedFile& f : r.header.files)
        settingLines(
            out, f.place == rec::CapturedFile::Place::pluginSettings ? Verb::setting : Verb::atsIni,
            f);
    // The runner calls Dispose after the scenario: a recorded one at the
    // very end would come twice.
    const std::uint64_t end = source.totals().beforeClosingDispose;
    Writer writer(out, r, options);
    std::uint64_t i = 0;
    source.forEach([&](const rec::Step& step) {
        if (i++ >= end) return false;
        writer.step(step);
        return true;
    });
    return writer.finish();
}

}  // namespace host
