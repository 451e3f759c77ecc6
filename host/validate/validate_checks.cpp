#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>

#include "host/load/plugin.h"
#include "host/load/sandbox.h"
#include "host/report/slots.h"
#include "host/validate/validate.h"

namespace host {
namespace {

constexpr std::int32_t kCanary = 0x5A5A5A5A;
// Larger than the documented arrays, with a guard before the first slot, so
// that writes past either end land somewhere we look.
constexpr int kGuard = 64;
constexpr int kBigArray = 1024;

struct CheckError {
    std::string message;
};

// A fresh copy of the plugin in its own folder, loaded with all exports.
struct Fresh {
    explicit Fresh(const CheckContext& c) : sandbox(c.plugin, c.workDir) {
        sandbox.enter();
        LoadResult r = loadPlugin(sandbox.plugin());
        if (!r.plugin) throw CheckError{"cannot load the plugin: " + r.error};
        plugin = std::move(r.plugin);
    }
    const PluginApi& api() const { return plugin->api(); }

    Sandbox sandbox;
    std::unique_ptr<Plugin> plugin;
};

// Host arrays with canaries around the documented slots.
struct Arrays {
    Arrays() {
        panel.fill(kCanary);
        sound.fill(kCanary);
    }
    std::int32_t* panelSlots() { return panel.data() + kGuard; }
    std::int32_t* soundSlots() { return sound.data() + kGuard; }
    std::array<std::int32_t, kGuard + kBigArray> panel;
    std::array<std::int32_t, kGuard + kBigArray> sound;
};

// A random but plausible drive: standing stretches with door keys, runs
// between them, handles, door reports, beacons and the odd restart.
class Workload {
public:
    explicit Workload(std::uint64_t seed) : rng_(seed) {}

    // The host's calls before one frame, then the frame itself.
    Handles step(const Plugin& p, std::int32_t* panel, std::int32_t* sound) {
        events(p);
        return frame(p, panel, sound);
    }

    Handles frame(const Plugin& p, std::int32_t* panel, std::int32_t* sound) {
        time_ += pick(1, 33);
        return p.elapse(time_, speed_, panel, sound);
    }

    void events(const Plugin& p) {
        const PluginApi& api = p.api();
        if (--phaseLeft_ <= 0) {
            standing_ = !standing_;
            phaseLeft_ = pick(200, 4000);
            target_ = standing_ ? 0.0f : static_cast<float>(pick(10, 130));
        }
        speed_ += std::clamp(target_ - speed_, -0.6f, 0.6f);
        const int roll = pick(0, 999);
        if (roll < 8)
            api.KeyDown(pick(0, 15));
        else if (roll < 14)
            api.KeyUp(pick(0, 15));
        else if (roll < 16)
            api.DoorOpen();
        else if (roll < 18)
            api.DoorClose();
        else if (roll < 20)
            api.SetPower(pick(0, 5));
        else if (roll < 22)
            api.SetBrake(pick(0, 8));
        else if (roll < 23)
            api.SetReverser(pick(-1, 1));
        else if (roll < 25)
            p.beacon(pick(85, 89), pick(-600, 600));
        else if (roll == 25 && pick(0, 99) == 0)
            api.Initialize(pick(0, 2));
        else if (roll == 26 && pick(0, 99) == 0)
            p.setVehicleSpec();
        else if (roll == 27)
            api.HornBlow(pick(0, 2));
        else if (roll == 28)
            api.SetSignal(pick(0, 6));
    }

    std::int32_t time() const { return time_; }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::mt19937_64 rng_;
    std::int32_t time_ = 0;
    float speed_ = 0;
    float target_ = 0;
    bool standing_ = true;
    int phaseLeft_ = 0;
};

void start(const Fresh& f) {
    f.api().Load();
    f.plugin->setVehicleSpec();
    f.api().Initialize(0);
}

CheckResult passed(std::string message) { return {Status::passed, std::move(message), {}}; }
CheckResult failed(std::string message) { return {Status::failed, std::move(message), {}}; }

std::string hex(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
    return buf;
}

CheckResult exportsPresent(const CheckContext& c) {
    Sandbox sandbox(c.plugin, c.workDir);
    sandbox.enter();
    LoadResult r = loadPlugin(sandbox.plugin());
    if (r.plugin) return passed("all sixteen exports found");
    CheckResult out = failed(
        r.missing.empty() ? r.error : std::to_string(r.missing.size()) + " of 16 exports missing");
    for (const std::string& m : r.missing) out.details.push_back("missing export: " + m);
    return out;
}

CheckResult version(const CheckContext& c) {
    Fresh f(c);
    const std::int32_t first = f.api().GetPluginVersion();
    if (first != kPluginVersion)
        return failed("GetPluginVersion returned " + hex(first) +
                      " before any other call, expected " + hex(kPluginVersion));
    start(f);
    Arrays a;
    for (int i = 0; i < 100; ++i) f.plugin->elapse(i * 16, 0, a.panelSlots(), a.soundSlots());
    const std::int32_t later = f.api().GetPluginVersion();
    if (later != kPluginVersion)
        return failed("GetPluginVersion returned " + hex(later) + " after 100 frames, expected " +
                      hex(kPluginVersion));
    return passed(hex(kPluginVersion) + " before and after a run");
}

CheckResult documentedOrder(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const int frames = 60 * 60 * 10;  // ten minutes at 60 frames a second
    for (int i = 0; i < frames; ++i) w.step(*f.plugin, a.panelSlots(), a.soundSlots());
    f.api().Dispose();
    return passed("Load, SetVehicleSpec, Initialize, " + std::to_string(frames) +
                  " frames with events, Dispose");
}

CheckResult framesBeforeInitialize(const CheckContext& c) {
    Fresh f(c);
    Arrays a;
    for (int i = 0; i < 500; ++i)
        f.plugin->elapse(i * 16, static_cast<float>(i % 50), a.panelSlots(), a.soundSlots());
    for (int k = 0; k < 16; ++k) f.api().KeyDown(k);
    for (int i = 500; i < 1000; ++i) f.plugin->elapse(i * 16, 0, a.panelSlots(), a.soundSlots());
    start(f);
    Workload w(c.seed);
    for (int i = 0; i < 5000; ++i) w.step(*f.plugin, a.panelSlots(), a.soundSlots());
    return passed(
        "1000 frames and all keys before SetVehicleSpec and Initialize, then a normal run");
}

CheckResult repeatedInitialize(const CheckContext& c) {
    Fresh f(c);
    start(f);
    for (int i = 0; i < 100; ++i) f.api().Initialize(i);
    Arrays a;
    Workload w(c.seed);
    std::mt19937 rng(static_cast<std::uint32_t>(c.seed));
    for (int i = 0; i < 20000; ++i) {
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        if (rng() % 200 == 0) f.api().Initialize(static_cast<std::int32_t>(rng() % 3));
    }
    return passed("100 Initialize calls in a row, then about 100 more during 20000 frames");
}

CheckResult keysBeforeSpec(const CheckContext& c) {
    Fresh f(c);
    for (int k = -1; k <= 16; ++k) {
        f.api().KeyDown(k);
        f.api().KeyUp(k);
    }
    f.api().DoorOpen();
    f.api().DoorClose();
    f.plugin->beacon(87, 100);
    f.api().Initialize(0);
    for (int k = 0; k < 16; ++k) f.api().KeyDown(k);
    f.plugin->setVehicleSpec();
    Arrays a;
    Workload w(c.seed);
    for (int i = 0; i < 5000; ++i) w.step(*f.plugin, a.panelSlots(), a.soundSlots());
    return passed("keys, door reports and a beacon before SetVehicleSpec, then a normal run");
}

CheckResult hostileInputs(const CheckContext& c) {
    Fresh f(c);
    start(f);
    const PluginApi& api = f.api();
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const std::array<std::int32_t, 9> ints = {lo, lo + 1, -10000, -1, 0, 1, 16, 255, hi};
    const std::array<float, 8> speeds = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         -1e30f,
                                         1e30f,
                                         -0.0f,
                                         -6.0f,
                                         std::numeric_limits<float>::denorm_min()};
    const std::array<std::int32_t, 8> times = {0, lo, -1, hi, hi - 1, 100, 99, lo + 1};
    Arrays a;
    int frames = 0;
    auto frame = [&](std::int32_t t, float v) {
        f.plugin->elapse(t, v, a.panelSlots(), a.soundSlots());
        ++frames;
    };
    for (const std::int32_t k : ints) {
        api.KeyDown(k);
        api.KeyUp(k);
        api.SetPower(k);
        api.SetBrake(k);
        api.SetReverser(k);
        api.HornBlow(k);
        api.SetSignal(k);
        for (const std::int32_t v : ints) {
            f.plugin->beacon(k, v);
            for (const std::int32_t type : {86, 87, 88}) f.plugin->beacon(type, v);
        }
        frame(k, 0);
    }
    for (const std::int32_t t : times) {
        for (const float v : speeds) frame(t, v);
        for (int key = 0; key < 16; ++key) {
            api.KeyDown(key);
            frame(t, 0);
            api.KeyUp(key);
        }
        api.Initialize(t);
        frame(t, 0);
    }
    // Time running backwards, then wrapping through the top of the clock.
    for (std::int32_t t = 100000; t > 0; t -= 977) frame(t, 0);
    for (std::int64_t t = hi - 50000; t <= static_cast<std::int64_t>(hi) + 50000; t += 16) {
        frame(static_cast<std::int32_t>(static_cast<std::uint32_t>(t)), 0);
        if (t % 4000 < 16) api.KeyDown(static_cast<std::int32_t>((t / 4000) % 16));
    }
    return passed(std::to_string(frames) +
                  " frames of extreme codes, notches, beacons, speeds (NaN, infinities) and times");
}

CheckResult soak(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const auto t0 = std::chrono::steady_clock::now();
    // How much of the drive had a side released, so that a soak that never
    // reached the doors does not look like a pass of them.
    std::int64_t released = 0;
    for (std::int64_t i = 0; i < c.frames; ++i) {
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        if (a.panelSlots()[200] == 1 || a.panelSlots()[201] == 1) ++released;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    char text[200];
    std::snprintf(
        text, sizeof text,
        "%lld frames with random events (%.1f h of driving, a side released in %.0f%%) in %.2f s",
        static_cast<long long>(c.frames), w.time() / 3600000.0,
        c.frames > 0 ? 100.0 * static_cast<double>(released) / static_cast<double>(c.frames) : 0.0,
        s);
    return passed(text);
}

std::string slotName(const char* array, int index) {
    return std::string(array) +
           (index < 0 ? "[" + std::to_string(index) + "]" : " " + std::to_string(index));
}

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

CheckResult frameCost(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const int frames = 100000;
    std::vector<double> ns;
    ns.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        w.step(*f.plugin, a.panelSlots(), a.soundSlots());
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                         .count());
    }
    std::sort(ns.begin(), ns.end());
    const double median = ns[ns.size() / 2];
    const double p99 = ns[ns.size() * 99 / 100];
    const double worst = ns.back();
    char text[200];
    std::snprintf(
        text, sizeof text,
        "per frame with its events: median %.2f us, 99%% %.2f us, worst %.1f us over %d frames",
        median / 1000, p99 / 1000, worst / 1000, frames);
    // A frame of a 60 Hz host lasts 16.7 ms; a plugin should take a sliver of
    // it. The worst frame is reported but not judged: on a busy machine it
    // measures the scheduler more than the plugin.
    if (median > 100000 || p99 > 1e6) return {Status::warning, std::string(text) + " (slow)", {}};
    return passed(text);
}

CheckResult reload(const CheckContext& c) {
    Arrays a;
    {
        Fresh first(c);
        Fresh second(c);  // a second copy at the same time, in another folder
        start(first);
        start(second);
        Workload w1(c.seed), w2(c.seed + 1);
        for (int i = 0; i < 5000; ++i) {
            w1.step(*first.plugin, a.panelSlots(), a.soundSlots());
            w2.step(*second.plugin, a.panelSlots(), a.soundSlots());
        }
        first.api().Dispose();
        second.api().Dispose();
    }
    Fresh again(c);
    start(again);
    Workload w(c.seed);
    for (int i = 0; i < 5000; ++i) w.step(*again.plugin, a.panelSlots(), a.soundSlots());
    if (again.api().GetPluginVersion() != kPluginVersion)
        return failed("wrong version after reloading");
    return passed("two copies loaded side by side, unloaded, and loaded again");
}

constexpr Check kChecks[] = {
    {"exports-present", "all sixteen exports can be found by name", exportsPresent},
    {"version", "GetPluginVersion returns 0x00020000 before and after a run", version},
    {"documented-order",
     "Load, SetVehicleSpec, Initialize, ten minutes of frames with events, Dispose",
     documentedOrder},
    {"frames-before-initialize",
     "frames and keys before SetVehicleSpec and Initialize are survived", framesBeforeInitialize},
    {"repeated-initialize", "Initialize again and again, also in the middle of a run",
     repeatedInitialize},
    {"keys-before-vehicle-spec",
     "keys, door reports and beacons before SetVehicleSpec are survived", keysBeforeSpec},
    {"hostile-inputs",
     "extreme key codes, notches, beacons, NaN and infinite speeds, wrapping times", hostileInputs},
    {"soak", "a long random drive (--frames, default a million) is survived", soak},
    {"documented-slots",
     "only the documented panel and sound slots are written (canary-filled, oversized arrays)",
     documentedSlots},
    {"arrays-only-in-elapse",
     "the panel and sound arrays are not written between frames (no pointer kept)",
     arraysOnlyInElapse},
    {"sound-commands", "every value written to a sound slot is -10000, 0, 1 or 2", soundCommands},
    {"quiet-start", "the first frames of a standing train start no sound looping", quietStart},
    {"frame-cost", "time per frame: median and worst (a warning when slow)", frameCost},
    {"reload", "two copies side by side, unload and load again", reload},
};

}  // namespace

const char* statusName(Status status) {
    switch (status) {
        case Status::passed:
            return "PASSED";
        case Status::warning:
            return "WARNING";
        case Status::failed:
            return "FAILED";
        case Status::crashed:
            return "CRASHED";
    }
    return "?";
}

std::span<const Check> allChecks() { return kChecks; }

CheckResult runCheck(const Check& check, const CheckContext& context) {
    try {
        return check.run(context);
    } catch (const CheckError& e) {
        return failed(e.message);
    } catch (const std::exception& e) {
        return failed(std::string("stopped: ") + e.what());
    }
}

}  // namespace host
