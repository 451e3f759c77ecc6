// The recording proxy's cost, beside two yardsticks in the same run:
//   Elapse/direct    the plugin called directly, as the host calls it
//   Elapse/floor     the least a recorder can do: copy the state and both
//                    slot ranges once, then call the plugin
//   Elapse/proxy     the call through a proxy that records to a file
// Then, outside the benchmark loop: the direct call and the proxy in one
// interleaved run, each call timed, for the time the proxy adds at the
// median and at p99.9; and frames with the writer held stalled for 200 ms:
// the longest frame, and the frames the recording says it dropped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "abi/slots.h"
#include "bench/ratio_reporter.h"
#include "host/load/plugin.h"
#include "host/load/temp_folder.h"
#include "recorder/proxy.h"
#include "recording/reader.h"

namespace {

constexpr std::int32_t kStep = 16;

const host::PluginApi& direct() {
    static const host::LoadResult loaded = host::loadPlugin(DOORCTL_PLUGIN_FILE);
    if (!loaded.plugin) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        std::exit(2);
    }
    return loaded.plugin->api();
}

// A proxy in a folder of its own, in front of the built plugin; the proxy
// goes before its folder does.
struct FolderedProxy {
    FolderedProxy(const char* name, int bufferKb, const std::string& plugin = DOORCTL_PLUGIN_FILE)
        : folder(name) {
        // The arrays below are the simulator's 256 slots, and the proxy
        // compares all of them, as docs/performance.md measures it.
        std::ofstream(folder.path() / "atsrec.ini")
            << "Plugin=" << plugin << "\nBufferKB=" << bufferKb
            << "\nPanelSlots=" << slot::kArraySize << "\nSoundSlots=" << slot::kArraySize << "\n";
        proxy = std::make_unique<rec::Proxy>(folder.path());
    }
    rec::Proxy* operator->() const { return proxy.get(); }

    host::TempFolder folder;
    std::unique_ptr<rec::Proxy> proxy;
};

struct Arrays {
    alignas(64) std::array<std::int32_t, slot::kArraySize> panel{};
    alignas(64) std::array<std::int32_t, slot::kArraySize> sound{};
};

void elapseDirect(benchmark::State& bench) {
    const host::PluginApi& api = direct();
    Arrays a;
    VehicleState vs{};
    for (auto _ : bench) {
        vs.time += kStep;
        benchmark::DoNotOptimize(api.Elapse(vs, a.panel.data(), a.sound.data()));
    }
}

void elapseFloor(benchmark::State& bench) {
    const host::PluginApi& api = direct();
    Arrays a;
    static Arrays copy;
    static VehicleState stateCopy;
    VehicleState vs{};
    for (auto _ : bench) {
        vs.time += kStep;
        std::memcpy(&stateCopy, &vs, sizeof vs);
        std::memcpy(copy.panel.data(), a.panel.data(), sizeof a.panel);
        std::memcpy(copy.sound.data(), a.sound.data(), sizeof a.sound);
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(api.Elapse(vs, a.panel.data(), a.sound.data()));
    }
}

void elapseProxy(benchmark::State& bench) {
    const FolderedProxy proxy("atsrec-bench", 64 << 10);
    Arrays a;
    VehicleState vs{};
    for (auto _ : bench) {
        vs.time += kStep;
        benchmark::DoNotOptimize(proxy->elapse(vs, a.panel.data(), a.sound.data()));
    }
    proxy->finish(rec::EndReason::disposed);
    proxy->waitForWriter(10'000'000);
    const rec::ReadResult r = rec::readRecordingFile(proxy->recordingFile());
    if (r.recording && !r.recording->frames.empty()) {
        std::uint64_t dropped = 0;
        for (const rec::Gap& g : r.recording->gaps) dropped += g.frames;
        bench.counters["recorded"] = static_cast<double>(r.recording->frames.size());
        bench.counters["dropped"] = static_cast<double>(dropped);
    }
}

BENCHMARK(elapseDirect)->Name("Elapse/direct");
BENCHMARK(elapseFloor)->Name("Elapse/floor");
BENCHMARK(elapseProxy)->Name("Elapse/proxy");

struct FrameTimes {
    std::int64_t frames = 0;
    std::int64_t over50us = 0;
    double longestUs = 0;
};

// Frames at full speed for `ms` of wall time, each one timed.
template <typename Frame>
FrameTimes timeFrames(int ms, Frame frame) {
    using Clock = std::chrono::steady_clock;
    FrameTimes t;
    VehicleState vs{};
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(ms)) {
        vs.time += kStep;
        const auto t0 = Clock::now();
        frame(vs);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        if (us > t.longestUs) t.longestUs = us;
        if (us > 50) ++t.over50us;
        ++t.frames;
    }
    return t;
}

// 400 ms of frames, the writer held for the first 200 ms of them, with a
// small ring so that it fills; the same frames called directly beside it
// show what the machine itself adds (preemption, interrupts).
void stalledWriter() {
    const FolderedProxy proxy("atsrec-stall", 256);
    Arrays a;
    proxy->elapse(VehicleState{}, a.panel.data(), a.sound.data());  // loads, opens the file
    const host::PluginApi& api = direct();
    const FrameTimes plain =
        timeFrames(400, [&](VehicleState vs) { api.Elapse(vs, a.panel.data(), a.sound.data()); });
    proxy->holdWriter(200);
    const FrameTimes held = timeFrames(
        400, [&](VehicleState vs) { proxy->elapse(vs, a.panel.data(), a.sound.data()); });
    proxy->finish(rec::EndReason::disposed);
    proxy->waitForWriter(10'000'000);
    const rec::ReadResult r = rec::readRecordingFile(proxy->recordingFile());
    std::uint64_t dropped = 0, gaps = 0;
    if (r.recording)
        for (const rec::Gap& g : r.recording->gaps) dropped += g.frames, ++gaps;
    std::printf("\ndirect, 400 ms: %lld frames, longest %.1f us, %lld over 50 us\n",
                static_cast<long long>(plain.frames), plain.longestUs,
                static_cast<long long>(plain.over50us));
    std::printf(
        "proxy, writer held the first 200 ms of 400: %lld frames, longest %.1f us, %lld over 50 "
        "us; the recording holds %zu frames and says %llu were dropped, in %llu gaps\n",
        static_cast<long long>(held.frames), held.longestUs, static_cast<long long>(held.over50us),
        r.recording ? r.recording->frames.size() : 0, static_cast<unsigned long long>(dropped),
        static_cast<unsigned long long>(gaps));
}

double percentile(std::vector<double>& ns, double p) {
    const auto k = static_cast<std::size_t>(p * static_cast<double>(ns.size() - 1));
    std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(k), ns.end());
    return ns[k];
}

// The direct call and the call through the proxy, one after the other for
// every frame (which goes first alternates), each call timed on its own:
// both see the same moments of the machine, so their difference at a
// percentile is the proxy's own. The proxy stands in front of a copy of
// the plugin, so that each of the two has its own state and both see the
// same frames.
void interleavedCost() {
    using Clock = std::chrono::steady_clock;
    const host::TempFolder copyFolder("atsrec-bench-copy");
    const std::filesystem::path copy =
        copyFolder.path() / std::filesystem::path(DOORCTL_PLUGIN_FILE).filename();
    std::filesystem::copy_file(DOORCTL_PLUGIN_FILE, copy);
    const FolderedProxy proxy("atsrec-bench-interleaved", 64 << 10, copy.string());
    const host::PluginApi& api = direct();
    Arrays a, b;
    constexpr std::size_t kFrames = 2'000'000;
    std::vector<double> directNs, proxyNs;
    directNs.reserve(kFrames);
    proxyNs.reserve(kFrames);
    VehicleState vs{};
    proxy->elapse(vs, b.panel.data(), b.sound.data());  // loads, opens the file
    api.Elapse(vs, a.panel.data(), a.sound.data());
    auto timeDirect = [&] {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(api.Elapse(vs, a.panel.data(), a.sound.data()));
        directNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    };
    auto timeProxy = [&] {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(proxy->elapse(vs, b.panel.data(), b.sound.data()));
        proxyNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    };
    for (std::size_t i = 0; i < kFrames; ++i) {
        vs.time += kStep;
        if (i % 2) {
            timeDirect();
            timeProxy();
        } else {
            timeProxy();
            timeDirect();
        }
    }
    proxy->finish(rec::EndReason::disposed);
    const double d50 = percentile(directNs, 0.5), d999 = percentile(directNs, 0.999);
    const double p50 = percentile(proxyNs, 0.5), p999 = percentile(proxyNs, 0.999);
    std::printf(
        "\ninterleaved, %zu frames each, every call timed (clock read included):\n"
        "  direct: median %.0f ns, p99.9 %.0f ns\n"
        "  proxy:  median %.0f ns, p99.9 %.0f ns\n"
        "  added by the proxy: %.0f ns at the median, %.0f ns at p99.9\n",
        kFrames, d50, d999, p50, p999, p50 - d50, p999 - d999);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter({{"Elapse/proxy", "Elapse/direct"}, {"Elapse/proxy", "Elapse/floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    interleavedCost();
    stalledWriter();
    return 0;
}
