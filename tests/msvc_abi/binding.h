// Entry points resolved by name and bound through their gates, and what the
// gates found once the run is over.
#pragma once

#include "tests/msvc_abi/log.h"
#include "tests/msvc_abi/plugin_api.h"

// False, with the names reported, when an export is missing.
bool bindThroughGates(void* module, PluginApi& api, Log& err);

// One line per export that broke the convention or was not called at every
// stack skew; the number of such exports.
int reportGates(Log& err);
