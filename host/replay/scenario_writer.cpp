#include "host/replay/scenario_writer.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "host/replay/recording_trace.h"
#include "host/report/clean_text.h"
#include "host/report/slots.h"
#include "host/run/scenario.h"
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
// time then jumps over the frames that are not there.
void gapComment(std::ostream& out, const rec::Recording& r, std::uint32_t beforeFrame,
                std::size_t index) {
    out << "# a gap in the recording: the recorder dropped ";
    if (index < r.gaps.size()) {
        const rec::Gap& g = r.gaps[index];
        out << g.frames << (g.frames == 1 ? " frame" : " frames") << " and " << g.calls
            << (g.calls == 1 ? " call" : " calls") << " here";
    } else {
        out << "frames here";
    }
    out << " (its writer stalled)";
    if (beforeFrame > 0 && beforeFrame < r.frames.size())
        out << "; the time jumps from " << r.frames[beforeFrame - 1].state.time << " ms to "
            << r.frames[beforeFrame].state.time << " ms";
    out << "\n";
}

}  // namespace

ConvertedScenario scenarioText(const rec::Recording& r, const ConvertOptions& options) {
    const SlotMap slots = recordingSlots(r);
    std::ostringstream out;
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
    std::size_t end = r.events.size();
    while (end > 0 && r.events[end - 1].tag == static_cast<std::uint8_t>(CallId::Dispose)) --end;
    // Frames a fixed step apart at one speed with nothing between them
    // become one `run`; any other frame is a `frame` statement of its own.
    std::int64_t now = 0, step = 16, pendingStep = 0, pendingCount = 0, lastTime = 0;
    float speed = 0;
    std::size_t written = 0;
    auto flush = [&]() {
        written += static_cast<std::size_t>(pendingCount);
        if (pendingCount == 1) {
            out << statementLine(Verb::frame, timeWord(lastTime)) << "\n";
        } else if (pendingCount > 1) {
            if (pendingStep != step)
                out << statementLine(Verb::step, timeWord(pendingStep)) << "\n";
            step = pendingStep;
            out << statementLine(Verb::run, timeWord(pendingCount * pendingStep)) << "\n";
        }
        if (pendingCount > 0) now = lastTime;
        pendingCount = 0;
    };
    Handles last{};
    std::size_t gap = 0;  // the next of r.gaps
    for (std::size_t i = 0; i < end; ++i) {
        const rec::Event& e = r.events[i];
        if (e.tag == rec::kTagGap) {
            flush();
            gapComment(out, r, e.frame, gap++);
            continue;
        }
        if (e.tag != rec::kTagElapseIndex) {
            flush();
            call(out, e);
            continue;
        }
        const rec::Frame& f = r.frames[e.frame];
        const float s = std::isfinite(f.state.speed) ? f.state.speed : 0.0f;
        const std::int64_t t = f.state.time;
        bool expectations = false;
        if (options.expect) {
            expectations = f.changeCount > 0 || e.frame == 0 ||
                           std::memcmp(&f.handles, &last, sizeof last) != 0;
        }
        const bool sameSpeed = std::memcmp(&s, &speed, sizeof s) == 0;
        if (!expectations && f.hostCount == 0 && sameSpeed && pendingCount > 0 &&
            t - lastTime == pendingStep) {
            ++pendingCount;
            lastTime = t;
            continue;
        }
        flush();
        for (std::uint32_t k = 0; k < f.hostCount; ++k) {
            const rec::SlotChange& c = r.changes[f.hostFirst + k];
            out << "# the host set " << (c.key & 1 ? "sound " : "panel ") << (c.key >> 1) << " to "
                << c.value << " before this frame (a scenario cannot)\n";
        }
        if (!std::isfinite(f.state.speed))
            out << "# the recorded speed was " << speedText(f.state.speed) << "\n";
        if (!sameSpeed) {
            out << statementLine(Verb::speed, speedText(s)) << "\n";
            speed = s;
        }
        if (!expectations && t > now) {
            pendingStep = t - now;
            pendingCount = 1;
            lastTime = t;
            continue;
        }
        if (t < now) out << statementLine(Verb::time, timeWord(t)) << "\n";
        out << statementLine(Verb::frame, timeWord(t)) << "\n";
        ++written;
        now = t;
        if (!options.expect) continue;
        for (const auto& [name, target, field] : kHandleTargets) {
            if (f.handles.*field != last.*field || e.frame == 0)
                out << statementLine(Verb::expect, std::string(name) + " " +
                                                       std::string(words::equal) + " " +
                                                       std::to_string(f.handles.*field))
                    << "\n";
        }
        last = f.handles;
        for (std::uint32_t k = 0; k < f.changeCount; ++k) {
            const rec::SlotChange& c = r.changes[f.changeFirst + k];
            const Array array = keyArray(c.key);
            out << statementLine(Verb::expect,
                                 std::string(array == Array::panel ? words::panel : words::sound) +
                                     " " + slotName(array, keySlot(c.key), slots) + " " +
                                     std::string(words::equal) + " " + valueText(array, c.value))
                << "\n";
        }
    }
    flush();
    return {out.str(), written};
}

}  // namespace host
