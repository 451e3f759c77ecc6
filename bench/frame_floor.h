// The least work a frame update can do, as a yardstick for the real one.
#pragma once

#include <cstdint>

#include "abi/exports.h"

extern "C" {

// Same signature as Elapse. It keeps the two fields a frame reads, writes the
// same eleven panel and thirteen sound slots from values it already holds and
// returns handles it already holds: no decisions, only the unavoidable loads
// and stores.
Handles DOORCTL_CALL frameFloor(VehicleState state, std::int32_t* panel, std::int32_t* sound);
}
