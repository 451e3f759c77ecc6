// The run both hosts make: a typical stop and calls outside the usual order,
// through all sixteen entry points, with every call and every output written
// to the log in one canonical text form.
#pragma once

#include "tests/msvc_abi/log.h"
#include "tests/msvc_abi/plugin_api.h"

void driveStops(const PluginApi& api, Log& log);
