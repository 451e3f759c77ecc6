// The checks that push a plugin: extreme inputs, a long random drive, and
// the time a frame takes.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "host/validate/checks.h"
#include "host/validate/harness.h"
#include "po/messages.h"

namespace host::checks {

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
        elapseOn(*f.plugin, t, v, a);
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
    return passed(messages::trf(
        "%d frames of extreme codes, notches, beacons, speeds (NaN, infinities) and times",
        frames));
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
        w.step(*f.plugin, a);
        if (a.panelSlots()[slot::kRightReleased] == 1 || a.panelSlots()[slot::kLeftReleased] == 1)
            ++released;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return passed(messages::trf(
        "%d frames with random events (%s h of driving, a side released in %s%%) in %s s", c.frames,
        fixed(w.time() / 3600000.0, 1),
        fixed(c.frames > 0 ? 100.0 * static_cast<double>(released) / static_cast<double>(c.frames)
                           : 0.0,
              0),
        fixed(s, 2)));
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
        // The guards are the host's business: looked at outside the time.
        checkGuards(a, w.time());
    }
    std::sort(ns.begin(), ns.end());
    const double median = ns[ns.size() / 2];
    const double p99 = ns[ns.size() * 99 / 100];
    const double worst = ns.back();
    const std::string text = messages::trf(
        "per frame with its events: median %s us, 99%% %s us, worst %s us over %d frames",
        fixed(median / 1000, 2), fixed(p99 / 1000, 2), fixed(worst / 1000, 1), frames);
    // A frame of a 60 Hz host lasts 16.7 ms; a plugin should take a sliver of
    // it. The worst frame is reported but not judged: on a busy machine it
    // measures the scheduler more than the plugin.
    if (median > 100000 || p99 > 1e6)
        return {Status::warning, messages::trf("%s (slow)", text), {}};
    return passed(text);
}

}  // namespace host::checks
