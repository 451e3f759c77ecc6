// Runs the typical stop once and says how many calls it made, so that an
// instruction count of the run can be divided per call; then calls the floor
// as many times as Elapse ran, for the count to compare with. Fails when the
// stop did not go through every phase.
#include <array>
#include <cstdio>

#include "bench/frame_floor.h"
#include "bench/typical_stop.h"

int main() {
    const StopRun run = runTypicalStop();

    std::array<std::int32_t, 239> panel{};
    std::array<std::int32_t, 161> sound{};
    VehicleState vs{};
    for (std::int64_t i = 0; i < run.elapseCalls; ++i) {
        vs.time += 16;
        frameFloor(vs, panel.data(), sound.data());
    }

    std::printf("elapse_calls %lld\nkeydown_calls %lld\nfloor_calls %lld\n",
                static_cast<long long>(run.elapseCalls), static_cast<long long>(run.keyDownCalls),
                static_cast<long long>(run.elapseCalls));
    if (!run.complete) {
        std::fprintf(stderr, "the typical stop did not reach every phase\n");
        return 1;
    }
    return 0;
}
