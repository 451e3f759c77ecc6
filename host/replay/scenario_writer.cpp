#include "host/replay/scenario_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/replay/recording_trace.h"
#include "host/report/clean_text.h"
#include "host/report/slots.h"
#include "host/run/scenario.h"
#include "ini/encoding.h"
#include "ini/ini.h"

namespace host {
namespace {

// A word the scenario reader takes back as the same text.
std::string word(std::string_view s) {
    const bool plain = !s.empty() && s.find_first_of(" \t\"#") == std::string_view::npos;
    return plain ? std::string(s) : "\"" + std::string(s) + "\"";
}

// The settings lines of a captured INI file, or comments for what a
// scenario cannot say.
void settingLines(std::ostream& out, const char* verb, const rec::CapturedFile& f) {
    if (!f.present) {
        out << "# " << printable(f.name) << " did not exist when the plugin was loaded\n";
        return;
    }
    const std::string text = ini::decode(f.bytes);  // a UTF-16 file as the plugin reads it
    ini::scan(text, [&](const ini::Line& l) {
        if (l.kind != ini::Kind::key || !l.value) return;
        // A scenario line holds no control character, and no quote in a value.
        const auto unsayable = [](std::string_view t) {
            return std::any_of(t.begin(), t.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
            });
        };
        if (l.section.empty() || l.value->find('"') != std::string_view::npos ||
            unsayable(l.section) || unsayable(l.name) || unsayable(*l.value)) {
            out << "# " << printable(f.name) << ":" << l.number
                << " cannot be a scenario line: " << printable(l.text) << "\n";
            return;
        }
        out << verb << " " << word(l.section) << " " << word(l.name) << " "
            << (l.value->empty() ? "\"\"" : word(*l.value)) << "\n";
    });
}

std::string speedText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The alias of the meaning written at `slot`; the scenario's setting lines
// carry the same mapping, so the alias reads back as this slot.
std::string slotName(Array array, int slot, const SlotMap& slots) {
    if (const SlotInfo* info = slotInfo(array, slot, slots)) return std::string(info->alias);
    return std::to_string(slot);
}

std::string valueWord(Array array, std::int32_t v) {
    if (array == Array::sound) {
        if (const std::string_view word = sound::wordOf(v); !word.empty()) return std::string(word);
    } else if (v == 0 || v == 1) {
        return v ? "on" : "off";
    }
    return std::to_string(v);
}

void call(std::ostream& out, const rec::Event& e) {
    const std::int32_t a = e.args[0];
    switch (static_cast<CallId>(e.tag)) {
        case CallId::Load:
            out << "load\n";
            break;
        case CallId::Dispose:
            out << "dispose\n";
            break;
        case CallId::GetPluginVersion:
            out << "# GetPluginVersion() answered " << a << "\n";
            break;
        case CallId::SetVehicleSpec:
            out << "SetVehicleSpec\n";
            break;
        case CallId::Initialize:
            out << "Initialize " << a << "\n";
            break;
        case CallId::SetPower:
            out << "power " << a << "\n";
            break;
        case CallId::SetBrake:
            out << "brake " << a << "\n";
            break;
        case CallId::SetReverser:
            out << "reverser " << a << "\n";
            break;
        case CallId::KeyDown:
            out << "key down " << a << "\n";
            break;
        case CallId::KeyUp:
            out << "key up " << a << "\n";
            break;
        case CallId::HornBlow:
            out << "horn " << a << "\n";
            break;
        case CallId::DoorOpen:
            out << "door open\n";
            break;
        case CallId::DoorClose:
            out << "door close\n";
            break;
        case CallId::SetSignal:
            out << "signal " << a << "\n";
            break;
        case CallId::SetBeaconData:
            out << "beacon " << a << " " << e.args[3] << "\n";
            break;
        case CallId::Elapse:
            break;
    }
}

}  // namespace

std::string scenarioText(const rec::Recording& r, const ConvertOptions& options) {
    const SlotMap slots = recordingSlots(r);
    std::ostringstream out;
    out << "# Made by atshost convert from the recording " << options.source << " of "
        << printable(r.header.pluginName) << " (atsrec " << printable(r.header.proxyVersion) << ", "
        << printable(r.header.architecture) << ").\n"
        << "# Every call and frame in the recorded order; the host's own words of each\n"
        << "# frame and of SetVehicleSpec are not carried, a plugin of this kind reads none.\n";
    out << "title " << word("Recorded drive: " + options.source) << "\n";
    for (const rec::CapturedFile& f : r.header.files)
        settingLines(
            out, f.place == rec::CapturedFile::Place::pluginSettings ? "setting" : "ats-ini", f);
    // The runner calls Dispose after the scenario: a recorded one at the
    // very end would come twice.
    std::size_t end = r.events.size();
    while (end > 0 && r.events[end - 1].tag == static_cast<std::uint8_t>(CallId::Dispose)) --end;
    // Frames a fixed step apart at one speed with nothing between them
    // become one `run`; any other frame is a `frame` statement of its own.
    std::int64_t now = 0, step = 16, pendingStep = 0, pendingCount = 0, lastTime = 0;
    float speed = 0;
    auto flush = [&]() {
        if (pendingCount == 1) {
            out << "frame " << lastTime << "\n";
        } else if (pendingCount > 1) {
            if (pendingStep != step) out << "step " << pendingStep << "\n";
            step = pendingStep;
            out << "run " << pendingCount * pendingStep << "\n";
        }
        if (pendingCount > 0) now = lastTime;
        pendingCount = 0;
    };
    Handles last{};
    for (std::size_t i = 0; i < end; ++i) {
        const rec::Event& e = r.events[i];
        if (e.tag == rec::kTagGap) {
            flush();
            out << "# the recording has a gap here: frames were dropped; it ends the scenario\n";
            break;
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
            out << "speed " << speedText(s) << "\n";
            speed = s;
        }
        if (!expectations && t > now) {
            pendingStep = t - now;
            pendingCount = 1;
            lastTime = t;
            continue;
        }
        if (t < now) out << "time " << t << "\n";
        out << "frame " << t << "\n";
        now = t;
        if (!options.expect) continue;
        for (const auto& [name, target, field] : kHandleTargets) {
            if (f.handles.*field != last.*field || e.frame == 0)
                out << "expect " << name << " = " << f.handles.*field << "\n";
        }
        last = f.handles;
        for (std::uint32_t k = 0; k < f.changeCount; ++k) {
            const rec::SlotChange& c = r.changes[f.changeFirst + k];
            const Array array = keyArray(c.key);
            out << "expect " << (array == Array::panel ? "panel " : "sound ")
                << slotName(array, keySlot(c.key), slots) << " = " << valueWord(array, c.value)
                << "\n";
        }
    }
    flush();
    return out.str();
}

}  // namespace host
