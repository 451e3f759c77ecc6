// The validate checks, one function each, grouped by theme in checks_*.cpp;
// validate_checks.cpp lists them in the one table with their names.
#pragma once

#include "host/validate/validate.h"

namespace host::checks {

// checks_lifecycle.cpp
CheckResult exportsPresent(const CheckContext& c);
CheckResult version(const CheckContext& c);
CheckResult documentedOrder(const CheckContext& c);
CheckResult framesBeforeInitialize(const CheckContext& c);
CheckResult repeatedInitialize(const CheckContext& c);
CheckResult keysBeforeSpec(const CheckContext& c);
CheckResult reload(const CheckContext& c);

// checks_stress.cpp
CheckResult hostileInputs(const CheckContext& c);
CheckResult soak(const CheckContext& c);
CheckResult frameCost(const CheckContext& c);

// checks_slots.cpp
CheckResult documentedSlots(const CheckContext& c);
CheckResult settingsSlots(const CheckContext& c);
CheckResult arraysOnlyInElapse(const CheckContext& c);
CheckResult soundCommands(const CheckContext& c);
CheckResult quietStart(const CheckContext& c);

}  // namespace host::checks
