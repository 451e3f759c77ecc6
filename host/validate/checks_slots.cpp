// The checks of what a plugin writes into the host's arrays: only the
// documented slots, only while Elapse runs, only sound commands, and no sound
// looping at a quiet start.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/report/slots.h"
#include "host/validate/checks.h"
#include "host/validate/harness.h"

namespace host::checks {

CheckResult documentedSlots(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    std::vector<bool> panelOk(kBigArray, false), soundOk(kBigArray, false);
    for (const SlotInfo& s : documentedSlots(Array::panel))
        panelOk[static_cast<std::size_t>(s.slot)] = true;
    for (const SlotInfo& s : documentedSlots(Array::sound))
        soundOk[static_cast<std::size_t>(s.slot)] = true;
    CheckResult out;
    std::vector<std::string> seen;
    auto scan = [&](const char* name, std::array<std::int32_t, kGuard + kBigArray>& arr,
                    const std::vector<bool>& ok, std::int64_t frame) {
        for (int i = 0; i < kGuard + kBigArray; ++i) {
            const int slot = i - kGuard;
            if (arr[static_cast<std::size_t>(i)] == kCanary ||
                (slot >= 0 && ok[static_cast<std::size_t>(slot)]))
                continue;
            const std::string where = slotName(name, slot);
            if (std::find(seen.begin(), seen.end(), where) == seen.end()) {
                seen.push_back(where);
                if (out.details.size() < 10) {
                    out.details.push_back("wrote " + where + " = " +
                                          std::to_string(arr[static_cast<std::size_t>(i)]) +
                                          " in frame " + std::to_string(frame) + " (time " +
                                          std::to_string(w.time()) + " ms)");
                }
            }
            arr[static_cast<std::size_t>(i)] = kCanary;
        }
    };
    for (std::int64_t i = 0; i < frames; ++i) {
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        scan("panel", a.panel, panelOk, i);
        scan("sound", a.sound, soundOk, i);
    }
    if (seen.empty()) {
        return passed(std::to_string(frames) +
                      " frames wrote only panel 20, 200-207, 210, 238 and sound 95, 96, 150-160");
    }
    std::string list;
    for (std::size_t i = 0; i < seen.size() && i < 8; ++i) list += (i ? ", " : "") + seen[i];
    if (seen.size() > 8) list += ", ...";
    out.status = Status::failed;
    out.message = "wrote undocumented slots: " + list;
    return out;
}

CheckResult arraysOnlyInElapse(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    for (std::int64_t i = 0; i < frames; ++i) {
        const Arrays before = a;
        w.events(*f.plugin);
        if (a.panel == before.panel && a.sound == before.sound) {
            w.frame(*f.plugin, a.panelSlots(), a.soundSlots());
            continue;
        }
        for (int k = 0; k < kGuard + kBigArray; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (a.panel[at] != before.panel[at] || a.sound[at] != before.sound[at]) {
                const bool panel = a.panel[at] != before.panel[at];
                return failed(std::string("the ") + (panel ? "panel" : "sound") +
                              " array changed between frames (" +
                              slotName(panel ? "panel" : "sound", k - kGuard) + " before frame " +
                              std::to_string(i) + "): the plugin kept a pointer to it past Elapse");
            }
        }
        w.frame(*f.plugin, a.panelSlots(), a.soundSlots());
    }
    return passed(std::to_string(frames) + " frames: the arrays change only while Elapse runs");
}

CheckResult soundCommands(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const std::int64_t frames = std::min<std::int64_t>(c.frames, 200000);
    CheckResult out;
    int bad = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        for (const SlotInfo& s : documentedSlots(Array::sound)) {
            std::int32_t& v = a.soundSlots()[s.slot];
            if (v == kCanary || sound::isCommand(v)) continue;
            if (++bad <= 10) {
                out.details.push_back("sound " + std::to_string(s.slot) + " (" +
                                      std::string(s.meaning) + ") = " + std::to_string(v) +
                                      " in frame " + std::to_string(i));
            }
            v = kCanary;
        }
    }
    if (bad == 0)
        return passed(std::to_string(frames) + " frames: every sound value is -10000, 0, 1 or 2");
    out.status = Status::failed;
    out.message = std::to_string(bad) +
                  " sound values that are not -10000 (stop), 0 (loop), 1 (once) or 2 (keep)";
    return out;
}

CheckResult quietStart(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    f.plugin->elapse(0, 0, a.panelSlots(), a.soundSlots());
    f.plugin->elapse(16, 0, a.panelSlots(), a.soundSlots());
    std::vector<std::string> looping;
    for (const SlotInfo& s : documentedSlots(Array::sound)) {
        if (a.soundSlots()[s.slot] == sound::kLoop) looping.push_back(std::to_string(s.slot));
    }
    if (looping.empty())
        return passed("the first frames of a standing train start no sound looping");
    std::string list;
    for (const std::string& s : looping) list += (list.empty() ? "" : ", ") + s;
    return {
        Status::warning, "the first frames, before any event, start looping sounds " + list, {}};
}

}  // namespace host::checks
