// Elapse and the floor in alternating batches within one benchmark, each batch
// timed on its own: both see the same moments of a busy machine, so their
// ratio holds still where two separate runs drift apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "abi/exports.h"
#include "abi/slots.h"
#include "bench/door_states.h"
#include "bench/frame_floor.h"
#include "bench/host_arrays.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 512;  // frames: long against a clock read, short against drift

struct Frames {
    HostArrays arrays = hostArrays();
    VehicleState vs{};

    // A direct call, as in the separate runs.
    template <FrameFunction call>
    double batchNanoseconds() {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            vs.time += kFrameStep;
            Handles h = call(vs, arrays.panel, arrays.sound);
            benchmark::DoNotOptimize(h);
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
};

void interleaved(benchmark::State& bench, DoorState door) {
    Frames elapse;
    Frames floor;
    elapse.vs.speed = floor.vs.speed = speedIn(door);
    elapse.vs.time = floor.vs.time = enterState(door);
    double elapseNs = 0.0;
    double floorNs = 0.0;
    std::int64_t frames = 0;
    std::int64_t sinceEntry = 0;
    bool elapseFirst = true;
    for (auto _ : bench) {
        // Alternating which goes first cancels any advantage of going second.
        if (elapseFirst) {
            elapseNs += elapse.batchNanoseconds<&Elapse>();
            floorNs += floor.batchNanoseconds<&frameFloor>();
        } else {
            floorNs += floor.batchNanoseconds<&frameFloor>();
            elapseNs += elapse.batchNanoseconds<&Elapse>();
        }
        elapseFirst = !elapseFirst;
        frames += kBatch;
        sinceEntry += kBatch;
        if (sinceEntry >= kFramesPerEntry) {
            bench.PauseTiming();
            elapse.vs.time = floor.vs.time = enterState(door);
            sinceEntry = 0;
            bench.ResumeTiming();
        }
    }
    if (!inState(door)) {
        bench.SkipWithError("left the door state during the run");
        return;
    }
    bench.counters["Elapse_ns"] = elapseNs / static_cast<double>(frames);
    bench.counters["floor_ns"] = floorNs / static_cast<double>(frames);
    bench.counters["ratio"] = elapseNs / floorNs;
}

[[maybe_unused]] const bool registeredInterleaved = [] {
    for (DoorState door : {DoorState::shutAtRest, DoorState::releasedTrialsRunning,
                           DoorState::closing, DoorState::moving}) {
        benchmark::RegisterBenchmark((std::string("Interleaved/") + nameOf(door)).c_str(),
                                     interleaved, door);
    }
    return true;
}();

}  // namespace
