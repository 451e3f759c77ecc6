// Runs every benchmark and prints, beside the usual table, each measured call
// as a multiple of its yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/door_states.h"
#include "bench/host_arrays.h"
#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<std::pair<std::string, std::string>> pairs;
    for (DoorState door : {DoorState::shutAtRest, DoorState::releasedTrialsRunning,
                           DoorState::closing, DoorState::moving}) {
        pairs.emplace_back(std::string("Elapse/") + nameOf(door),
                           std::string("Floor/") + nameOf(door));
    }
    pairs.emplace_back("Load/plugin_settings_file_present", "Load/empty_library");
    pairs.emplace_back("Load/plugin_no_settings_file", "Load/empty_library");

    // The frame benchmarks' arrays, placed against the plugin's record.
    std::fprintf(stderr, "host arrays at %s\n", hostArraysPlacement().c_str());
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
