// The checks of a plugin's life: its exports and version, the order of the
// calls (documented or not), Initialize again and again, and loading two
// copies side by side and again after unloading.
#include <random>
#include <string>

#include "host/validate/checks.h"
#include "host/validate/harness.h"
#include "po/messages.h"

namespace host::checks {

// Loads the plugin directly instead of through Fresh, because a load that fails is the very result
// to report here. Without a plugin, the message is the count of missing exports, or the loader's
// own error when none is listed as missing.
CheckResult exportsPresent(const CheckContext& c) {
    Sandbox sandbox(c.plugin, c.workDir);
    sandbox.enter();
    LoadResult r = loadPlugin(sandbox.plugin());
    if (r.plugin) return passed(messages::tr("all sixteen exports found"));
    CheckResult out = failed(
        r.missing.empty() ? r.error : messages::trf("%d of 16 exports missing", r.missing.size()));
    for (const std::string& m : r.missing)
        out.details.push_back(messages::trf("missing export: %s", m));
    return out;
}

// Asks twice, once before any other call and once after start and 100 frames 16 ms apart, so that
// a version which depends on the plugin's state shows up too.
CheckResult version(const CheckContext& c) {
    Fresh f(c);
    const std::int32_t first = f.api().GetPluginVersion();
    if (first != kPluginVersion)
        return failed(
            messages::trf("GetPluginVersion returned %s before any other call, expected %s",
                          hex(first), hex(kPluginVersion)));
    start(f);
    Arrays a;
    for (int i = 0; i < 100; ++i) elapseOn(*f.plugin, i * 16, 0, a);
    const std::int32_t later = f.api().GetPluginVersion();
    if (later != kPluginVersion)
        return failed(messages::trf("GetPluginVersion returned %s after 100 frames, expected %s",
                                    hex(later), hex(kPluginVersion)));
    return passed(messages::trf("%s before and after a run", hex(kPluginVersion)));
}

// No output is compared: the pass means that all 36000 frames and the final Dispose were got
// through.
CheckResult documentedOrder(const CheckContext& c) {
    Fresh f(c);
    start(f);
    Arrays a;
    Workload w(c.seed);
    const int frames = 60 * 60 * 10;  // ten minutes at 60 frames a second
    for (int i = 0; i < frames; ++i) w.step(*f.plugin, a);
    f.api().Dispose();
    return passed(
        messages::trf("Load, SetVehicleSpec, Initialize, %d frames with events, Dispose", frames));
}

// The times run on from 7984 ms to 8000 ms across the key presses, so the clock does not jump
// between the two loops. The speed climbs from 0 to 49 and drops back every 50 frames, then stays
// 0. The keys go down and are not released before start.
CheckResult framesBeforeInitialize(const CheckContext& c) {
    Fresh f(c);
    Arrays a;
    for (int i = 0; i < 500; ++i) elapseOn(*f.plugin, i * 16, static_cast<float>(i % 50), a);
    for (int k = 0; k < 16; ++k) f.api().KeyDown(k);
    for (int i = 500; i < 1000; ++i) elapseOn(*f.plugin, i * 16, 0, a);
    start(f);
    Workload w(c.seed);
    for (int i = 0; i < 5000; ++i) w.step(*f.plugin, a);
    return passed(messages::tr(
        "1000 frames and all keys before SetVehicleSpec and Initialize, then a normal run"));
}

CheckResult repeatedInitialize(const CheckContext& c) {
    Fresh f(c);
    start(f);
    for (int i = 0; i < 100; ++i) f.api().Initialize(i);
    Arrays a;
    Workload w(c.seed);
    std::mt19937 rng(static_cast<std::uint32_t>(c.seed));
    for (int i = 0; i < 20000; ++i) {
        w.step(*f.plugin, a);
        // One frame in 200 on average gives about 100 calls over 20000 frames, with arguments 0 to
        // 2. The generator is seeded from c.seed, so the same seed repeats the same calls.
        if (rng() % 200 == 0) f.api().Initialize(static_cast<std::int32_t>(rng() % 3));
    }
    return passed(
        messages::tr("100 Initialize calls in a row, then about 100 more during 20000 frames"));
}

CheckResult keysBeforeSpec(const CheckContext& c) {
    Fresh f(c);
    // -1 and 16 lie one step outside the key numbers 0 to 15 that the later loop presses.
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
    for (int i = 0; i < 5000; ++i) w.step(*f.plugin, a);
    return passed(
        messages::tr("keys, door reports and a beacon before SetVehicleSpec, then a normal run"));
}

CheckResult reload(const CheckContext& c) {
    Arrays a;
    {
        // Both copies are destroyed at the end of this block, before the third is made; without
        // the block the last load would be one more copy beside them.
        Fresh first(c);
        Fresh second(c);  // a second copy at the same time, in another folder
        start(first);
        start(second);
        Workload w1(c.seed), w2(c.seed + 1);
        for (int i = 0; i < 5000; ++i) {
            w1.step(*first.plugin, a);
            w2.step(*second.plugin, a);
        }
        first.api().Dispose();
        second.api().Dispose();
    }
    Fresh again(c);
    start(again);
    Workload w(c.seed);
    for (int i = 0; i < 5000; ++i) w.step(*again.plugin, a);
    if (again.api().GetPluginVersion() != kPluginVersion)
        return failed(messages::tr("wrong version after reloading"));
    return passed(messages::tr("two copies loaded side by side, unloaded, and loaded again"));
}

}  // namespace host::checks
