// A stand-in plugin that keeps the calling convention in every export. The
// faulty plugins of the tests are made of it and one file of faulty
// functions, which their module-definition files export in place of some of
// these.
#include "abi/exports.h"

extern "C" {

void DOORCTL_CALL Load() {}
void DOORCTL_CALL Dispose() {}
int32_t DOORCTL_CALL GetPluginVersion() { return kPluginVersion; }
void DOORCTL_CALL SetVehicleSpec(VehicleSpec) {}
void DOORCTL_CALL Initialize(int32_t) {}
Handles DOORCTL_CALL Elapse(VehicleState state, int32_t*, int32_t*) {
    return Handles{0, state.time, 0, 0};
}
void DOORCTL_CALL SetPower(int32_t) {}
void DOORCTL_CALL SetBrake(int32_t) {}
void DOORCTL_CALL SetReverser(int32_t) {}
void DOORCTL_CALL KeyDown(int32_t) {}
void DOORCTL_CALL KeyUp(int32_t) {}
void DOORCTL_CALL HornBlow(int32_t) {}
void DOORCTL_CALL DoorOpen() {}
void DOORCTL_CALL DoorClose() {}
void DOORCTL_CALL SetSignal(int32_t) {}
void DOORCTL_CALL SetBeaconData(BeaconData) {}

}  // extern "C"
