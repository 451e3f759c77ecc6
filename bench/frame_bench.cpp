// Elapse in each door state, each beside the floor: the same loop, the same
// arrays, the same time steps, only the called function differs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "abi/exports.h"
#include "abi/slots.h"
#include "bench/door_states.h"
#include "bench/frame_floor.h"
#include "bench/host_arrays.h"

namespace {

template <FrameFunction frame>
void frames(benchmark::State& bench, DoorState door) {
    const HostArrays arrays = hostArrays();
    VehicleState vs{};
    vs.speed = speedIn(door);
    vs.time = enterState(door);
    std::int64_t sinceEntry = 0;
    for (auto _ : bench) {
        vs.time += kFrameStep;
        Handles h = frame(vs, arrays.panel, arrays.sound);
        benchmark::DoNotOptimize(h);
        if (++sinceEntry == kFramesPerEntry) {
            bench.PauseTiming();
            vs.time = enterState(door);
            sinceEntry = 0;
            bench.ResumeTiming();
        }
    }
    // A scenario that slipped out of its state measured something else.
    if (!inState(door)) bench.SkipWithError("left the door state during the run");
}

// Each pair runs back to back so the two see the same machine.
[[maybe_unused]] const bool registeredFrames = [] {
    for (DoorState door : {DoorState::shutAtRest, DoorState::releasedTrialsRunning,
                           DoorState::closing, DoorState::moving}) {
        benchmark::RegisterBenchmark((std::string("Elapse/") + nameOf(door)).c_str(),
                                     frames<&Elapse>, door);
        benchmark::RegisterBenchmark((std::string("Floor/") + nameOf(door)).c_str(),
                                     frames<&frameFloor>, door);
    }
    return true;
}();

}  // namespace
