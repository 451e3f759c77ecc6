// What every validate check stands on: a fresh copy of the plugin, host
// arrays with canaries around the documented slots, a random but plausible
// drive, and the small verdict and formatting helpers the checks share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "host/load/plugin.h"
#include "host/load/sandbox.h"
#include "host/validate/validate.h"

namespace host::checks {

inline constexpr std::int32_t kCanary = 0x5A5A5A5A;
// A guard before the first slot, and after the least array the interface
// promises one larger than any slot a settings file may name, so that
// writes past either end land somewhere we look.
inline constexpr int kGuard = 64;
inline constexpr int kBigArray = 1024;
static_assert(kBigArray > slot::kMaxArraySize);
// Every frame looks at the guard up to here, past every slot a settings file
// may name; the slot checks look at all of it.
inline constexpr int kWatchedGuard = slot::kMaxArraySize + kGuard;
static_assert(kWatchedGuard <= kBigArray);

// Thrown by a check that cannot go on; runCheck turns it into FAILED.
struct CheckError {
    std::string message;
};

// A fresh copy of the plugin in its own folder, loaded with all exports.
struct Fresh {
    explicit Fresh(const CheckContext& c);
    // With `settings` written beside the plugin as its own file before it loads.
    Fresh(const CheckContext& c, const std::string& settings);
    const PluginApi& api() const { return plugin->api(); }

    Sandbox sandbox;
    std::unique_ptr<Plugin> plugin;
};

// Host arrays of exactly the least size the interface promises
// (slot::kMinPanelSize, slot::kMinSoundSize), as a host that gives no more
// has them, with canaries in the guards around them and on every slot.
struct Arrays {
    Arrays() {
        panel.fill(kCanary);
        sound.fill(kCanary);
    }
    std::int32_t* panelSlots() { return panel.data() + kGuard; }
    std::int32_t* soundSlots() { return sound.data() + kGuard; }
    // The first slot written past the end of either array (up to
    // kWatchedGuard) since the last look ("panel 239 = 1"), its canary put
    // back; empty when none was.
    std::string pastEnd();
    std::array<std::int32_t, kGuard + kBigArray> panel{};
    std::array<std::int32_t, kGuard + kBigArray> sound{};
};

// Whether a slot index is past the array's end.
constexpr bool pastLeast(bool panel, int slot) {
    return slot >= (panel ? slot::kMinPanelSize : slot::kMinSoundSize);
}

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

    // The same on a host's arrays, whose guards are looked at after the
    // frame: a write past the arrays ends the check.
    Handles step(const Plugin& p, Arrays& a) {
        events(p);
        return frame(p, a);
    }
    Handles frame(const Plugin& p, Arrays& a);

    void events(const Plugin& p);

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

// Load, SetVehicleSpec and Initialize, as a simulator starts a run.
void start(const Fresh& f);

// Throws what pastEnd() found, as written in the frame at `timeMs`.
void checkGuards(Arrays& a, std::int32_t timeMs);

// One frame at `timeMs` on the host's arrays, their guards looked at after it.
Handles elapseOn(const Plugin& p, std::int32_t timeMs, float speed, Arrays& a);

CheckResult passed(std::string message);
CheckResult failed(std::string message);

// "0x00020000".
std::string hex(std::int32_t v);
// `v` with `decimals` places, as printf's %.Nf writes it.
std::string fixed(double v, int decimals);
// "panel 17", or "sound[-3]" for a write before the first slot.
std::string slotName(const char* array, int index);
// "20, 200-207, 210": slots in rising order, runs of neighbours joined.
std::string slotRanges(const std::vector<int>& slots);

}  // namespace host::checks
