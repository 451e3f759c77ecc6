// The drive as a scenario that checks itself, for `atshost run`: the settings
// files as the plugin found them, every call in order, the frames as `run`
// statements wherever nothing happens between them (the speed held or moving
// by the same step every frame), and an `expect` line for every stretch of
// every handle and documented slot, so the replay passes only while the
// plugin does what the page saw, and its first failure is the first frame
// that differs.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "host/model/scenario.h"
#include "host/run/scenario_lines.h"
#include "web/glue/cab_host.h"

namespace {

std::string statement(const host::CallAction& c) { return host::callStatement(c.call, c.a, c.b); }

bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One settings file as `setting` (or `ats-ini`) lines, or a comment when
// the plugin found none.
void settingLines(std::string& out, host::Verb verb, const char* name, const cab::LoadedFile& f) {
    if (!f.present) {
        out += std::string("# ") + name + " did not exist when the plugin was loaded";
        out += verb == host::Verb::setting ? ": the plugin wrote its own\n" : "\n";
        return;
    }
    out += host::settingStatements(verb, name, f.text);
}

// A stretch of frames over which one handle or slot held one value.
struct Piece {
    std::size_t first;
    std::size_t last;
    std::string target;  // "power", "panel doors-shut", ...
    std::string value;
};

std::vector<Piece> pieces(const host::Trace& t) {
    std::vector<Piece> out;
    const std::size_t n = t.frames.size();
    if (n == 0) return out;
    for (const auto& [name, target, field] : host::kHandleTargets) {
        std::size_t first = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            if (i < n && t.frames[i].handles.*field == t.frames[first].handles.*field) continue;
            out.push_back(
                {first, i - 1, std::string(name), std::to_string(t.frames[first].handles.*field)});
            first = i;
        }
    }
    auto slots = [&](host::Array array, std::string_view kind, const auto& table,
                     const auto& history) {
        for (const slot::Info& s : table) {
            // The alias names the slot the drive's settings put the meaning at.
            const int at = host::slotOf(array, s.slot, t.slots);
            if (at == slotmap::kOff) continue;
            const std::string target = std::string(kind) + " " + std::string(s.alias);
            const auto& changes = history[static_cast<std::size_t>(at)];
            std::size_t first = 0;
            std::int32_t value = 0;
            for (const auto& [frame, v] : changes) {
                if (frame > first)
                    out.push_back({first, frame - 1, target, host::valueText(array, value)});
                first = frame;
                value = v;
            }
            out.push_back({first, n - 1, target, host::valueText(array, value)});
        }
    };
    slots(host::Array::panel, host::words::panel, slot::kPanel, t.panelHistory);
    slots(host::Array::sound, host::words::sound, slot::kSound, t.soundHistory);
    std::stable_sort(out.begin(), out.end(),
                     [](const Piece& a, const Piece& b) { return a.last < b.last; });
    return out;
}

// The scenario's clock and speed where one stretch of frames ends and the
// next begins.
struct Clock {
    std::int64_t now = 0;
    float speed = 0;
};

class Writer {
public:
    // `checked`: with an `expect` for every stretch; without, the frames and
    // calls alone.
    Writer(const host::Trace& t, bool checked, Clock from)
        : t_(t),
          pieces_(checked ? pieces(t) : std::vector<Piece>()),
          now_(from.now),
          speed_(from.speed) {}

    Clock clock() const { return {now_, speed_}; }

    std::string frames(std::size_t firstCall) {
        call_ = firstCall;
        const auto& f = t_.frames;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const bool calls = call_ < t_.calls.size() && t_.calls[call_].beforeFrame <= i;
            if (calls) {
                flush();
                for (; call_ < t_.calls.size() && t_.calls[call_].beforeFrame <= i; ++call_)
                    out_ += statement(t_.calls[call_].call) + "\n";
            }
            const Handles now = f[i].handles, before = i > 0 ? f[i - 1].handles : Handles{};
            const bool change =
                i == 0 || !f[i].changes.empty() || std::memcmp(&now, &before, sizeof(Handles)) != 0;
            const std::int64_t last = count_ > 0 ? f[first_ + count_ - 1].time : now_;
            if (!change && f[i].time - last == cab::kFrameStep) {
                const float before = count_ > 0 ? f[first_ + count_ - 1].speed : speed_;
                const float delta = f[i].speed - before;
                if (count_ > 0 && !same(delta, delta_)) flush();
                if (count_ == 0) {
                    first_ = i;
                    delta_ = f[i].speed - speed_;
                }
                ++count_;
                continue;
            }
            flush();
            frame(i);
        }
        flush();
        for (; call_ < t_.calls.size() && t_.calls[call_].beforeFrame <= f.size(); ++call_)
            out_ += statement(t_.calls[call_].call) + "\n";
        expectUpTo(f.empty() ? 0 : f.size() - 1, true);
        return std::move(out_);
    }

private:
    void frame(std::size_t i) {
        const host::TraceFrame& f = t_.frames[i];
        if (!same(f.speed, speed_))
            out_ += host::statementLine(host::Verb::speed, host::speedText(f.speed)) + "\n";
        speed_ = f.speed;
        out_ += host::statementLine(host::Verb::frame, host::timeWord(f.time)) + "\n";
        now_ = f.time;
        expectUpTo(i, false);
    }

    // The pending frames as one `run`, or frame by frame where no ramp
    // gives their speeds exactly.
    void flush() {
        if (count_ == 0) return;
        const auto& f = t_.frames;
        const std::size_t first = first_, last = first_ + count_ - 1;
        count_ = 0;
        const std::int64_t duration = f[last].time - now_;
        const float a = speed_, b = f[last].speed;
        bool held = true, ramp = true;
        for (std::size_t k = first; k <= last; ++k) {
            held = held && same(f[k].speed, a);
            ramp = ramp && same(f[k].speed, host::rampSpeed(a, b, f[k].time - now_, duration));
        }
        if (held) {
            out_ += host::statementLine(host::Verb::run, host::timeWord(duration)) + "\n";
        } else if (ramp) {
            namespace w = host::words;
            out_ += host::statementLine(host::Verb::run,
                                        host::timeWord(duration) + " " + std::string(w::from) +
                                            " " + host::speedText(a) + " " + std::string(w::to) +
                                            " " + host::speedText(b)) +
                    "\n";
            speed_ = b;
        } else {
            for (std::size_t k = first; k <= last; ++k) frame(k);
            return;
        }
        now_ = f[last].time;
        expectUpTo(last, false);
    }

    // Every stretch that ends by frame `i`, now that it has run.
    void expectUpTo(std::size_t i, bool all) {
        for (; next_ < pieces_.size() && (all || pieces_[next_].last <= i); ++next_) {
            const Piece& p = pieces_[next_];
            const std::int32_t a = t_.frames[p.first].time, b = t_.frames[p.last].time;
            namespace w = host::words;
            const std::string when = p.first == p.last
                                         ? std::string(w::at) + " " + host::timeWord(a)
                                         : std::string(w::always) + " " + std::string(w::from) +
                                               " " + host::timeWord(a) + " " + std::string(w::to) +
                                               " " + host::timeWord(b);
            out_ += host::statementLine(host::Verb::expect, p.target + " " + std::string(w::equal) +
                                                                " " + p.value + " " + when) +
                    "\n";
        }
    }

    const host::Trace& t_;
    std::vector<Piece> pieces_;
    std::string out_;
    std::size_t next_ = 0;  // the first piece not yet expected
    std::size_t call_ = 0;
    std::int64_t now_ = 0;               // the scenario's clock
    float speed_ = 0;                    // the speed the next frame gets unless told
    std::size_t first_ = 0, count_ = 0;  // the frames pending for one `run`
    float delta_ = 0;                    // their speed step
};

bool startCall(const host::TraceCall& c) {
    return c.call.call == CallId::SetVehicleSpec || c.call.call == CallId::Initialize;
}

// The frames the record has dropped, written as they went: their calls and
// speeds, unchecked, so the saved drive still starts at the load.
struct Dropped {
    bool any = false;
    std::string startCalls;   // the host's first two calls, written only if needed
    bool laterStart = false;  // a start call after those two
    std::string lines;
    Clock clock;
    std::int32_t until = 0;  // the time of the last frame dropped
};
Dropped dropped;

}  // namespace

namespace cab {

void noteDropped(const host::Trace& chunk) {
    std::size_t firstCall = 0;
    if (!dropped.any) {
        // atshost makes the first two calls itself unless the scenario makes
        // such calls anywhere: kept aside until the whole drive shows which.
        for (; firstCall < std::min<std::size_t>(2, chunk.calls.size()); ++firstCall)
            dropped.startCalls += statement(chunk.calls[firstCall].call) + "\n";
        dropped.any = true;
    }
    dropped.laterStart = dropped.laterStart ||
                         std::any_of(chunk.calls.begin() + static_cast<std::ptrdiff_t>(firstCall),
                                     chunk.calls.end(), startCall);
    Writer writer(chunk, false, dropped.clock);
    dropped.lines += writer.frames(firstCall);
    dropped.clock = writer.clock();
    if (!chunk.frames.empty()) dropped.until = chunk.frames.back().time;
}

void forgetDropped() { dropped = {}; }

}  // namespace cab

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* cab_scenario(const char* title) {
    const host::Trace& t = cab::trace();
    std::string out = host::statementLine(host::Verb::title, host::quoteWord(title)) + "\n";
    out +=
        "# Driven in the desk cab. The settings files as the plugin found them, every call\n"
        "# and frame, and what the page saw of every handle and documented slot, stretch by\n"
        "# stretch: `atshost run` of this file fails at the first frame that differs.\n";
    if (dropped.any) {
        out += "# The page keeps the last " + std::to_string(cab::historyKept() / 60000) +
               " min of a drive: up to " + host::timeWord(dropped.until) +
               " this replays its calls and speeds unchecked; from the next frame on it\n"
               "# checks every frame the page saw.\n";
    }
    settingLines(out, host::Verb::setting, "doorctl.ini", cab::loadedFiles().plugin);
    settingLines(out, host::Verb::atsIni, "ATS.ini", cab::loadedFiles().ats);

    // atshost makes the first two calls itself unless the scenario makes such
    // calls anywhere; then it must make them all.
    const std::size_t skipped = dropped.any ? 0 : std::min<std::size_t>(2, t.calls.size());
    const bool explicitStart =
        dropped.laterStart || std::any_of(t.calls.begin() + static_cast<std::ptrdiff_t>(skipped),
                                          t.calls.end(), startCall);
    if (dropped.any) out += (explicitStart ? dropped.startCalls : "") + dropped.lines;
    Writer writer(t, true, dropped.clock);
    out += writer.frames(explicitStart ? 0 : skipped);
    return cab::handOut(std::move(out));
}

}  // extern "C"
