// The one table of validate checks, in the order they run and are listed,
// and the harness that runs one of them.
#include <exception>
#include <string>

#include "host/validate/checks.h"
#include "host/validate/harness.h"
#include "host/validate/validate.h"
#include "po/messages.h"

namespace host {
namespace {

using namespace checks;
using messages::N_;

// The descriptions are translated where validate shows them.

constexpr Check kChecks[] = {
    {"exports-present", N_("all sixteen exports can be found by name"), exportsPresent},
    {"version", N_("GetPluginVersion returns 0x00020000 before and after a run"), version},
    {"documented-order",
     N_("Load, SetVehicleSpec, Initialize, ten minutes of frames with events, Dispose"),
     documentedOrder},
    {"frames-before-initialize",
     N_("frames and keys before SetVehicleSpec and Initialize are survived"),
     framesBeforeInitialize},
    {"repeated-initialize", N_("Initialize again and again, also in the middle of a run"),
     repeatedInitialize},
    {"keys-before-vehicle-spec",
     N_("keys, door reports and beacons before SetVehicleSpec are survived"), keysBeforeSpec},
    {"hostile-inputs",
     N_("extreme key codes, notches, beacons, NaN and infinite speeds, wrapping times"),
     hostileInputs},
    {"soak", N_("a long random drive (--frames, default a million) is survived"), soak},
    {"documented-slots",
     N_("only the documented panel and sound slots are written (arrays of the least size, "
        "canaries and a guard after each); lists the slots written"),
     documentedSlots},
    {"settings-slots",
     N_("with every slot moved in its settings file and one set to -1, the plugin writes the same "
        "values there and nowhere else; slots asked past the least arrays stay home"),
     settingsSlots},
    {"arrays-only-in-elapse",
     N_("the panel and sound arrays are not written between frames (no pointer kept)"),
     arraysOnlyInElapse},
    {"sound-commands", N_("every value written to a sound slot is a sound command"), soundCommands},
    {"quiet-start", N_("the first frames of a standing train start no sound looping"), quietStart},
    {"frame-cost", N_("time per frame: median and worst (a warning when slow)"), frameCost},
    {"reload", N_("two copies side by side, unload and load again"), reload},
};

}  // namespace

// statusFrom in validate_command.cpp reads these words back from the child's result file, so a
// word changed here must change there too; an unknown one is taken for crashed.
const char* statusName(Status status) {
    switch (status) {
        // The words of the child's result file and of --json; the text
        // output translates them.
        case Status::passed:
            return messages::NC_("verdict", "PASSED");
        case Status::warning:
            return messages::NC_("verdict", "WARNING");
        case Status::failed:
            return messages::NC_("verdict", "FAILED");
        case Status::crashed:
            return messages::NC_("verdict", "CRASHED");
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // when a new Status has no case.
    return "?";
}

// The span views a table with static lifetime, so callers may keep pointers to its entries, as
// findCheck and handlers::validate do.
std::span<const Check> allChecks() { return kChecks; }

// Turns what a check throws into a verdict. CRASHED does not come from here but from the parent
// process, when a child ends without a usable result; run in process, a real crash takes the whole
// program down.
CheckResult runCheck(const Check& check, const CheckContext& context) {
    try {
        return check.run(context);
    } catch (const checks::CheckError& e) {
        // CheckError does not derive from std::exception, so it needs a handler of its own. Its
        // message is already worded as a verdict and goes out unchanged.
        return checks::failed(e.message);
    } catch (const std::exception& e) {
        // The prefix tells an exception that broke the check off from a failure the check itself
        // worded.
        return checks::failed(std::string("stopped: ") + e.what());
    }
}

}  // namespace host
