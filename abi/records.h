// The records that cross the boundary between the host and a plugin. The host
// passes them by value, so their sizes are part of the calling convention (on
// 32-bit x86 the callee pops them): every record keeps the host's full size,
// even where a plugin reads only a few fields. Plain C layout and <stdint.h>
// only, so that a caller built by any compiler, freestanding or not, can use
// them.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Per-frame state of the train. Only speed and time are read.
struct VehicleState {
    int32_t hostOnly0[2];  // offsets 0..7: the host's, never read
    float speed;           // km/h, may be negative
    int32_t time;          // ms on the host's clock
    int32_t hostOnly1[6];  // offsets 16..39: the host's, never read
};

// Handle positions handed back to the host by every frame.
struct Handles {
    int32_t brake;
    int32_t power;
    int32_t reverser;
    int32_t constantSpeed;
};

// A track beacon the train passed. Only type and value are read.
struct BeaconData {
    int32_t type;
    int32_t hostOnly[2];  // offsets 4..11: the host's, never read
    int32_t value;
};

// Vehicle description; a door plugin reads none of it.
struct VehicleSpec {
    int32_t hostOnly[5];
};

}  // extern "C"

static_assert(sizeof(VehicleState) == 40);
static_assert(offsetof(VehicleState, speed) == 8);
static_assert(offsetof(VehicleState, time) == 12);
static_assert(sizeof(Handles) == 16);
static_assert(offsetof(Handles, power) == 4);
static_assert(offsetof(Handles, constantSpeed) == 12);
static_assert(sizeof(BeaconData) == 16);
static_assert(offsetof(BeaconData, value) == 12);
static_assert(sizeof(VehicleSpec) == 20);
