// The typical stop through the DLL as a Windows host loads it, with every
// Elapse and KeyDown call stepped through and its instructions counted, as
// scripts/callgrind.sh counts them on doorctl.so; each against its budget.
// Usage: doorctl_stop_count plugin.dll ELAPSE-BUDGET KEYDOWN-BUDGET [settings.ini]
// Fails when a call costs more than its budget on average, when a count
// cannot be taken, or when the stop did not go through every phase.
#include <cstdio>
#include <cstdlib>

#include "bench/step_count.h"
#include "bench/typical_stop.h"
#include "os/utf8_path.h"

namespace {

host::PluginApi real;
std::int64_t elapseSteps = 0;
std::int64_t keyDownSteps = 0;
bool uncounted = false;

void add(std::int64_t& total) {
    const std::int64_t n = stepcount::taken();
    if (n < 0) uncounted = true;
    total += n;
}

Handles DOORCTL_CALL countedElapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    stepcount::arm();
    const Handles h = real.Elapse(state, panel, sound);
    add(elapseSteps);
    return h;
}

void DOORCTL_CALL countedKeyDown(std::int32_t key) {
    stepcount::arm();
    real.KeyDown(key);
    add(keyDownSteps);
}

// One line as scripts/callgrind.sh prints it; false when over the budget.
bool report(const char* name, std::int64_t calls, std::int64_t steps, double budget) {
    const double each = calls > 0 ? static_cast<double>(steps) / static_cast<double>(calls) : 0;
    std::printf("%-10s %8lld calls %10lld instructions %7.1f per call\n", name,
                static_cast<long long>(calls), static_cast<long long>(steps), each);
    if (each <= budget) return true;
    std::fprintf(stderr, "%s costs %.1f instructions per call, over its budget of %g\n", name, each,
                 budget);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s plugin.dll ELAPSE-BUDGET KEYDOWN-BUDGET [settings.ini]\n",
                     argv[0]);
        return 2;
    }
    const StopSite site(os::pathFromUtf8(argv[1]), argc > 4 ? argv[4] : nullptr);
    if (site.loaded() == nullptr) {
        std::fprintf(stderr, "%s\n", site.error().c_str());
        return 2;
    }
    real = site.loaded()->api();
    if (!stepcount::watch(reinterpret_cast<const void*>(real.Elapse))) {
        std::fprintf(stderr, "cannot step through %s\n", argv[1]);
        return 2;
    }
    host::PluginApi counted = real;
    counted.Elapse = &countedElapse;
    counted.KeyDown = &countedKeyDown;
    const StopRun run = runTypicalStop(counted, site.slots());
    if (uncounted) {
        std::fprintf(stderr, "a call left the library before it returned: no count\n");
        return 1;
    }
    const bool within = report("Elapse", run.elapseCalls, elapseSteps, std::atof(argv[2])) &
                        report("KeyDown", run.keyDownCalls, keyDownSteps, std::atof(argv[3]));
    if (!run.complete) {
        std::fprintf(stderr, "the typical stop did not reach every phase\n");
        return 1;
    }
    return within ? 0 : 1;
}
