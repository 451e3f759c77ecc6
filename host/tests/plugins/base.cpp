// The fourteen exports that the broken plugins share; each plugin adds
// Elapse and KeyDown with its fault.
#include "base.h"

#include <cstdint>
#include <initializer_list>

// The caller owns both arrays, and they must reach the highest indexes written here: 238 in panel
// and 160 in sound.
void writeQuietSlots(std::int32_t* panel, std::int32_t* sound) {
    for (const int slot : {20, 200, 201, 202, 203, 204, 205, 206, 207, 210, 238}) panel[slot] = 0;
    // Must follow the loop, which sets slot 20 to 0 with the rest; a plugin that wants another
    // value in a slot writes it after this call.
    panel[20] = 1;
    for (int slot = 150; slot <= 160; ++slot) sound[slot] = 2;
    sound[95] = sound[96] = 2;
}

extern "C" {
void DOORCTL_CALL Load() {}
void DOORCTL_CALL Dispose() {}
std::int32_t DOORCTL_CALL GetPluginVersion() { return 0x00020000; }
void DOORCTL_CALL SetVehicleSpec(VehicleSpec) {}
void DOORCTL_CALL Initialize(std::int32_t) {}
void DOORCTL_CALL SetPower(std::int32_t) {}
void DOORCTL_CALL SetBrake(std::int32_t) {}
void DOORCTL_CALL SetReverser(std::int32_t) {}
void DOORCTL_CALL KeyUp(std::int32_t) {}
void DOORCTL_CALL HornBlow(std::int32_t) {}
void DOORCTL_CALL DoorOpen() {}
void DOORCTL_CALL DoorClose() {}
void DOORCTL_CALL SetSignal(std::int32_t) {}
void DOORCTL_CALL SetBeaconData(BeaconData) {}
}
