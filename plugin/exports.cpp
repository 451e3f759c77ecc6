// The sixteen functions the host calls: each one line into the controller.
#include "abi/exports.h"

#include "controller/frame_update.h"
#include "controller/run_state.h"

extern "C" {

// The plugin holds nothing per load and ignores the horn and the signal.
void DOORCTL_CALL Load() {}
void DOORCTL_CALL Dispose() {}
void DOORCTL_CALL HornBlow(std::int32_t) {}
void DOORCTL_CALL SetSignal(std::int32_t) {}

std::int32_t DOORCTL_CALL GetPluginVersion() { return kPluginVersion; }

void DOORCTL_CALL SetVehicleSpec(VehicleSpec) { onVehicleSpec(); }
void DOORCTL_CALL Initialize(std::int32_t) { onInitialize(); }
void DOORCTL_CALL SetPower(std::int32_t notch) { onPower(notch); }
void DOORCTL_CALL SetBrake(std::int32_t notch) { onBrake(notch); }
void DOORCTL_CALL SetReverser(std::int32_t position) { onReverser(position); }
void DOORCTL_CALL DoorOpen() { onHostDoorOpen(); }
void DOORCTL_CALL DoorClose() { onHostDoorClose(); }
void DOORCTL_CALL SetBeaconData(BeaconData beacon) { onBeacon(beacon.type, beacon.value); }
void DOORCTL_CALL KeyDown(std::int32_t key) { onKeyDown(key); }
void DOORCTL_CALL KeyUp(std::int32_t key) { onKeyUp(key); }

Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    return frameUpdate(state, panel, sound);
}

}  // extern "C"
