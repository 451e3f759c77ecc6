// The one table of validate checks, in the order they run and are listed,
// and the harness that runs one of them.
#include <exception>
#include <string>

#include "host/validate/checks.h"
#include "host/validate/harness.h"
#include "host/validate/validate.h"

namespace host {
namespace {

using namespace checks;

constexpr Check kChecks[] = {
    {"exports-present", "all sixteen exports can be found by name", exportsPresent},
    {"version", "GetPluginVersion returns 0x00020000 before and after a run", version},
    {"documented-order",
     "Load, SetVehicleSpec, Initialize, ten minutes of frames with events, Dispose",
     documentedOrder},
    {"frames-before-initialize",
     "frames and keys before SetVehicleSpec and Initialize are survived", framesBeforeInitialize},
    {"repeated-initialize", "Initialize again and again, also in the middle of a run",
     repeatedInitialize},
    {"keys-before-vehicle-spec",
     "keys, door reports and beacons before SetVehicleSpec are survived", keysBeforeSpec},
    {"hostile-inputs",
     "extreme key codes, notches, beacons, NaN and infinite speeds, wrapping times", hostileInputs},
    {"soak", "a long random drive (--frames, default a million) is survived", soak},
    {"documented-slots",
     "only the documented panel and sound slots are written (arrays of the least size, "
     "canaries and a guard after each); lists the slots written",
     documentedSlots},
    {"settings-slots",
     "with every slot moved in its settings file and one set to -1, the plugin writes the same "
     "values there and nowhere else; slots asked past the least arrays stay home",
     settingsSlots},
    {"arrays-only-in-elapse",
     "the panel and sound arrays are not written between frames (no pointer kept)",
     arraysOnlyInElapse},
    {"sound-commands", "every value written to a sound slot is a sound command", soundCommands},
    {"quiet-start", "the first frames of a standing train start no sound looping", quietStart},
    {"frame-cost", "time per frame: median and worst (a warning when slow)", frameCost},
    {"reload", "two copies side by side, unload and load again", reload},
};

}  // namespace

const char* statusName(Status status) {
    switch (status) {
        case Status::passed:
            return "PASSED";
        case Status::warning:
            return "WARNING";
        case Status::failed:
            return "FAILED";
        case Status::crashed:
            return "CRASHED";
    }
    return "?";
}

std::span<const Check> allChecks() { return kChecks; }

CheckResult runCheck(const Check& check, const CheckContext& context) {
    try {
        return check.run(context);
    } catch (const checks::CheckError& e) {
        return checks::failed(e.message);
    } catch (const std::exception& e) {
        return checks::failed(std::string("stopped: ") + e.what());
    }
}

}  // namespace host
