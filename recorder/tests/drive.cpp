// A stand-in host for the recorder's tests: loads the library at PLUGIN in
// place (no copy, no folder of its own, as a simulator loads a plugin) and
// plays a scenario's calls and frames on it. Options make it a host that
// paces its frames in real time, is killed in the middle of a drive, or
// whose recorder's writer stops as on a disk that no longer answers.
//
//   atsrec_drive PLUGIN SCENARIO [--pace-us N] [--kill-after-frames N] [--panel N] [--sound N]
//                [--file-size-limit BYTES] [--no-dispose 1] [--host-writes 1]
//                [--stall-writer-after-frames N]
//
// After Dispose and the unload, the drive goes on (as a simulator does)
// until the recorder's log beside PLUGIN says its recording ended, at most
// 10 s; with --stall-writer-after-frames it times Dispose and the unload
// and ends the process at once.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "abi/slots.h"
#include "host/load/plugin.h"
#include "host/model/call_values.h"
#include "host/model/scenario.h"
#include "recorder/tests/host_faults.h"

namespace {

// Whether the recorder's log shows a recording that has not ended yet.
bool recordingUnfinished(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("recording ended") != std::string::npos ||
            line.find("recording stopped") != std::string::npos)
            open = false;
        else if (line.find("UTC  recording ") != std::string::npos)
            open = true;
    }
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    noteThreads();
    if (argc < 3) {
        std::cerr << "usage: atsrec_drive PLUGIN SCENARIO [--pace-us N] [--kill-after-frames N]\n";
        return 2;
    }
    long paceUs = 0, killAfter = -1, panelSize = slot::kArraySize, soundSize = slot::kArraySize,
         noDispose = 0, hostWrites = 0, stallAfter = -1;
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
        if (a == "--stall-writer-after-frames") stallAfter = v;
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
            host::invoke(api, *c);
            continue;
        }
        const auto& f = std::get<host::FrameAction>(a.what);
        for (std::size_t k = 0; k < f.count; ++k) {
            const auto time = static_cast<std::int32_t>(f.time(k));
            // The host's own words of the record change from frame to frame.
            VehicleState state{};
            state.hostOnly0[0] = static_cast<std::int32_t>(frames / 7);
            state.speed = f.speed(k);
            state.time = time;
            state.hostOnly1[0] = time / 1000;
            // A host that writes into its own arrays between frames, as some
            // reset their sound slots.
            if (hostWrites && frames % 100 == 0) {
                panel[5] = static_cast<std::int32_t>(frames);
                sound[96] = 0;
            }
            api.Elapse(state, panel.data(), sound.data());
            ++frames;
            if (frames == stallAfter) std::printf("stalled %d threads\n", stallNewThreads());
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
    }
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::time_point since) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count());
    };
    // A host that unloads the library without Dispose.
    const auto disposing = Clock::now();
    if (!noDispose) api.Dispose();
    const long long disposeUs = us(disposing);
    const auto unloading = Clock::now();
    loaded.plugin.reset();
    const long long unloadUs = us(unloading);
    std::printf("%ld frames\n", frames);
    if (stallAfter >= 0) {
        std::printf("Dispose returned in %lld us, the unload in %lld us\n", disposeUs, unloadUs);
        std::fflush(stdout);
        return 0;
    }
    const std::filesystem::path log =
        std::filesystem::absolute(argv[1]).parent_path() / "atsrec.log";
    for (int i = 0; i < 1000 && !noDispose && recordingUnfinished(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
