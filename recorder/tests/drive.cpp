// A stand-in host for the recorder's tests: loads the library at PLUGIN in
// place (no copy, no folder of its own, as a simulator loads a plugin) and
// plays a scenario's calls and frames on it. Options make it a host that
// paces its frames in real time or is killed in the middle of a drive.
//
//   atsrec_drive PLUGIN SCENARIO [--pace-us N] [--kill-after-frames N] [--panel N] [--sound N]
//                [--file-size-limit BYTES] [--no-dispose 1] [--host-writes 1]
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/load/plugin.h"
#include "host/run/invoke.h"
#include "host/run/scenario.h"
#include "recorder/tests/host_faults.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: atsrec_drive PLUGIN SCENARIO [--pace-us N] [--kill-after-frames N]\n";
        return 2;
    }
    long paceUs = 0, killAfter = -1, panelSize = 256, soundSize = 256, noDispose = 0,
         hostWrites = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const long v = std::stol(argv[i + 1]);
        if (a == "--pace-us") paceUs = v;
        if (a == "--kill-after-frames") killAfter = v;
        if (a == "--panel") panelSize = v;
        if (a == "--sound") soundSize = v;
        if (a == "--file-size-limit") limitFileSize(v);
        if (a == "--no-dispose") noDispose = v;
        if (a == "--host-writes") hostWrites = v;
    }
    const host::ParseResult parsed = host::loadScenario(argv[2]);
    if (!parsed.scenario) {
        for (const std::string& e : parsed.errors) std::cerr << e << "\n";
        return 2;
    }
    host::LoadResult loaded = host::loadPlugin(std::filesystem::absolute(argv[1]));
    if (!loaded.plugin) {
        std::cerr << loaded.error << "\n";
        return 2;
    }
    const host::Plugin& p = *loaded.plugin;
    const host::PluginApi& api = p.api();
    std::vector<std::int32_t> panel(static_cast<std::size_t>(panelSize)),
        sound(static_cast<std::size_t>(soundSize));
    api.Load();
    api.GetPluginVersion();
    if (parsed.scenario->autoStart) {
        p.setVehicleSpec();
        api.Initialize(0);
    }
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    for (const host::Action& a : parsed.scenario->actions) {
        if (const auto* c = std::get_if<host::CallAction>(&a.what)) {
            host::invokeCall(api, *c);
            continue;
        }
        const auto& f = std::get<host::FrameAction>(a.what);
        // The host's own words of the record change from frame to frame.
        VehicleState state{};
        state.hostOnly0[0] = static_cast<std::int32_t>(frames / 7);
        state.speed = f.speed;
        state.time = f.time;
        state.hostOnly1[0] = f.time / 1000;
        // A host that writes into its own arrays between frames, as some
        // reset their sound slots.
        if (hostWrites && frames % 100 == 0) {
            panel[5] = static_cast<std::int32_t>(frames);
            sound[96] = 0;
        }
        api.Elapse(state, panel.data(), sound.data());
        ++frames;
        if (frames == killAfter) {
            std::printf("killed after frame %ld\n", frames);
            std::fflush(stdout);
            killSelf();
        }
        if (paceUs > 0) {
            next += std::chrono::microseconds(paceUs);
            std::this_thread::sleep_until(next);
        }
    }
    // A host that unloads the library without Dispose.
    if (!noDispose) api.Dispose();
    std::printf("%ld frames\n", frames);
    return 0;
}
