// Deliberately broken plugins for atshost's own tests. Each one is an
// otherwise quiet plugin of the sixteen-export interface with one fault.
#pragma once

#include <cstdint>

#include "abi/exports.h"

// The documented slots, written the way a well-behaved plugin would.
void writeQuietSlots(std::int32_t* panel, std::int32_t* sound);
