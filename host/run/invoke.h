// Making one scenario call on a plugin's entry points: the one dispatch that
// the runner, the recorder's test driver and the desk cab share.
#pragma once

#include "host/load/plugin.h"
#include "host/run/scenario.h"

namespace host {

// Calls the export `c` names with its arguments, building the records the
// host passes (a blank VehicleSpec; a BeaconData of the type and value).
void invokeCall(const PluginApi& api, const CallAction& c);

}  // namespace host
