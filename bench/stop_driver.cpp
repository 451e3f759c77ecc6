// Loads the plugin from a fresh folder, as a host does, runs the typical stop
// once and says how many calls it made, so that an instruction count of the
// run can be divided per call; then calls the floor as many times as Elapse
// ran, for the count to compare with. Fails when the stop did not go through
// every phase.
// Usage: doorctl_stop_driver [plugin.so [settings.ini]]
// With a settings file, it lies beside the plugin, and the stop looks for
// each meaning where the file puts it (the arrays hold the least slots the
// interface promises, so the file declares no larger ones).
#include <array>
#include <cstdio>
#include <cstdlib>

#include "abi/slots.h"
#include "bench/frame_floor.h"
#include "bench/typical_stop.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path source = argc > 1 ? fs::path(argv[1]) : fs::path(DOORCTL_PLUGIN_FILE);
    const StopSite site(source, argc > 2 ? argv[2] : nullptr);
    if (site.loaded() == nullptr) {
        std::fprintf(stderr, "%s\n", site.error().c_str());
        return 2;
    }
    const StopRun run = runTypicalStop(site.loaded()->api(), site.slots());

    // Called through a pointer, like Elapse, so no build inlines it.
    auto* volatile floorCall = &frameFloor;
    std::array<std::int32_t, slot::kMinPanelSize> panel{};
    std::array<std::int32_t, slot::kMinSoundSize> sound{};
    VehicleState vs{};
    for (std::int64_t i = 0; i < run.elapseCalls; ++i) {
        vs.time += 16;
        floorCall(vs, panel.data(), sound.data());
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
