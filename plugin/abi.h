// The records and functions that cross the boundary between the host and the
// plugin. The host passes the records by value, so their sizes are part of the
// calling convention (on 32-bit x86 the callee pops them): every record keeps
// the host's full size even where the plugin reads only a few fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/export.h"

extern "C" {

// Per-frame state of the train. Only speed and time are read.
struct VehicleState {
    std::int32_t hostOnly0[2];  // offsets 0..7: the host's, never read
    float speed;                // km/h, may be negative
    std::int32_t time;          // ms on the host's clock
    std::int32_t hostOnly1[6];  // offsets 16..39: the host's, never read
};

// Handle positions handed back to the host by every frame.
struct Handles {
    std::int32_t brake;
    std::int32_t power;
    std::int32_t reverser;
    std::int32_t constantSpeed;
};

// A track beacon the train passed. Only type and value are read.
struct BeaconData {
    std::int32_t type;
    std::int32_t hostOnly[2];  // offsets 4..11: the host's, never read
    std::int32_t value;
};

// Vehicle description; the plugin reads none of it.
struct VehicleSpec {
    std::int32_t hostOnly[5];
};

DOORCTL_EXPORT void DOORCTL_CALL Load();
DOORCTL_EXPORT void DOORCTL_CALL Dispose();
DOORCTL_EXPORT std::int32_t DOORCTL_CALL GetPluginVersion();
DOORCTL_EXPORT void DOORCTL_CALL SetVehicleSpec(VehicleSpec spec);
DOORCTL_EXPORT void DOORCTL_CALL Initialize(std::int32_t mode);
DOORCTL_EXPORT Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel,
                                           std::int32_t* sound);
DOORCTL_EXPORT void DOORCTL_CALL SetPower(std::int32_t notch);
DOORCTL_EXPORT void DOORCTL_CALL SetBrake(std::int32_t notch);
DOORCTL_EXPORT void DOORCTL_CALL SetReverser(std::int32_t position);
DOORCTL_EXPORT void DOORCTL_CALL KeyDown(std::int32_t key);
DOORCTL_EXPORT void DOORCTL_CALL KeyUp(std::int32_t key);
DOORCTL_EXPORT void DOORCTL_CALL HornBlow(std::int32_t horn);
DOORCTL_EXPORT void DOORCTL_CALL DoorOpen();
DOORCTL_EXPORT void DOORCTL_CALL DoorClose();
DOORCTL_EXPORT void DOORCTL_CALL SetSignal(std::int32_t signal);
DOORCTL_EXPORT void DOORCTL_CALL SetBeaconData(BeaconData beacon);

}  // extern "C"

static_assert(sizeof(VehicleState) == 40);
static_assert(offsetof(VehicleState, speed) == 8);
static_assert(offsetof(VehicleState, time) == 12);
static_assert(sizeof(Handles) == 16);
static_assert(sizeof(BeaconData) == 16);
static_assert(offsetof(BeaconData, value) == 12);
static_assert(sizeof(VehicleSpec) == 20);

// The interface version this plugin speaks.
inline constexpr std::int32_t kPluginVersion = 0x00020000;
