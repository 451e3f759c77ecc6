// The calls between frames: key presses and releases, beacons, a new run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "abi/exports.h"
#include "abi/keys.h"
#include "bench/door_states.h"
#include "settings/settings.h"

namespace {

// Standing with the doors shut, every binding set: re-opening is off by
// default, so it gets a key here to be measured like the other four.
void standWithAllBindings() {
    enterState(DoorState::shutAtRest);
    settings().ReOpen = "A1";
}

void keyDown(benchmark::State& bench, const char* keyName) {
    standWithAllBindings();
    const std::int32_t key = keyCodeOf(keyName);
    for (auto _ : bench) {
        KeyDown(key);
        benchmark::ClobberMemory();
    }
}

void keyUp(benchmark::State& bench, const char* keyName) {
    standWithAllBindings();
    const std::int32_t key = keyCodeOf(keyName);
    for (auto _ : bench) {
        KeyUp(key);
        benchmark::ClobberMemory();
    }
}

// With the defaults: D left, F right, E close, G door mode; A1 re-open as
// set above; S is bound to nothing.
BENCHMARK_CAPTURE(keyDown, DoorL, "D")->Name("KeyDown/DoorL");
BENCHMARK_CAPTURE(keyDown, DoorR, "F")->Name("KeyDown/DoorR");
BENCHMARK_CAPTURE(keyDown, DoorC, "E")->Name("KeyDown/DoorC");
BENCHMARK_CAPTURE(keyDown, DoorCar, "G")->Name("KeyDown/DoorCar");
BENCHMARK_CAPTURE(keyDown, ReOpen, "A1")->Name("KeyDown/ReOpen");
BENCHMARK_CAPTURE(keyDown, unbound, "S")->Name("KeyDown/unbound");
BENCHMARK_CAPTURE(keyUp, ReOpen, "A1")->Name("KeyUp/ReOpen");
BENCHMARK_CAPTURE(keyUp, unbound, "S")->Name("KeyUp/unbound");

void beacon(benchmark::State& bench, std::int32_t type) {
    enterState(DoorState::shutAtRest);
    const BeaconData data{type, {}, 2};
    for (auto _ : bench) {
        SetBeaconData(data);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(beacon, 86, 86)->Name("SetBeaconData/86_door_limit");
BENCHMARK_CAPTURE(beacon, 87, 87)->Name("SetBeaconData/87_open_chance");
BENCHMARK_CAPTURE(beacon, 88, 88)->Name("SetBeaconData/88_close_chance");
BENCHMARK_CAPTURE(beacon, other, 3)->Name("SetBeaconData/other_type");

void initialize(benchmark::State& bench) {
    enterState(DoorState::shutAtRest);
    for (auto _ : bench) {
        Initialize(0);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(initialize)->Name("Initialize");

}  // namespace
