// Never returns from Load; otherwise quiet. It makes every export itself,
// since the others' Load returns.
#include <cstdint>

#include "abi/exports.h"

extern "C" {
void DOORCTL_CALL Load() {
    volatile std::int32_t spins = 0;
    // Each pass reads and writes a volatile, which counts as a side effect, so the compiler may
    // not assume that the loop ends and drop it.
    for (;;) spins = spins + 1;
}
void DOORCTL_CALL Dispose() {}
std::int32_t DOORCTL_CALL GetPluginVersion() { return 0x00020000; }
void DOORCTL_CALL SetVehicleSpec(VehicleSpec) {}
void DOORCTL_CALL Initialize(std::int32_t) {}
// Leaves both arrays as the caller passed them; writeQuietSlots is defined beside another Load,
// which would clash with the one above.
Handles DOORCTL_CALL Elapse(VehicleState, std::int32_t*, std::int32_t*) {
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL SetPower(std::int32_t) {}
void DOORCTL_CALL SetBrake(std::int32_t) {}
void DOORCTL_CALL SetReverser(std::int32_t) {}
void DOORCTL_CALL KeyDown(std::int32_t) {}
void DOORCTL_CALL KeyUp(std::int32_t) {}
void DOORCTL_CALL HornBlow(std::int32_t) {}
void DOORCTL_CALL DoorOpen() {}
void DOORCTL_CALL DoorClose() {}
void DOORCTL_CALL SetSignal(std::int32_t) {}
void DOORCTL_CALL SetBeaconData(BeaconData) {}
}
