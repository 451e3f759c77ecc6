// The sixteen entry points of the proxy: each hands its call to the one
// proxy, which forwards it to the real plugin and records it.
#include "abi/exports.h"

#include "recorder/proxy.h"

using rec::Export;
using rec::theProxy;

extern "C" {

DOORCTL_EXPORT void DOORCTL_CALL Load() { theProxy().load(); }
DOORCTL_EXPORT void DOORCTL_CALL Dispose() { theProxy().dispose(); }
DOORCTL_EXPORT int32_t DOORCTL_CALL GetPluginVersion() { return theProxy().getPluginVersion(); }
DOORCTL_EXPORT void DOORCTL_CALL SetVehicleSpec(VehicleSpec spec) {
    theProxy().setVehicleSpec(spec);
}
DOORCTL_EXPORT void DOORCTL_CALL Initialize(int32_t mode) {
    theProxy().call(Export::Initialize, mode);
}
DOORCTL_EXPORT Handles DOORCTL_CALL Elapse(VehicleState state, int32_t* panel, int32_t* sound) {
    return theProxy().elapse(state, panel, sound);
}
DOORCTL_EXPORT void DOORCTL_CALL SetPower(int32_t notch) {
    theProxy().call(Export::SetPower, notch);
}
DOORCTL_EXPORT void DOORCTL_CALL SetBrake(int32_t notch) {
    theProxy().call(Export::SetBrake, notch);
}
DOORCTL_EXPORT void DOORCTL_CALL SetReverser(int32_t position) {
    theProxy().call(Export::SetReverser, position);
}
DOORCTL_EXPORT void DOORCTL_CALL KeyDown(int32_t key) { theProxy().call(Export::KeyDown, key); }
DOORCTL_EXPORT void DOORCTL_CALL KeyUp(int32_t key) { theProxy().call(Export::KeyUp, key); }
DOORCTL_EXPORT void DOORCTL_CALL HornBlow(int32_t horn) { theProxy().call(Export::HornBlow, horn); }
DOORCTL_EXPORT void DOORCTL_CALL DoorOpen() { theProxy().call(Export::DoorOpen, 0); }
DOORCTL_EXPORT void DOORCTL_CALL DoorClose() { theProxy().call(Export::DoorClose, 0); }
DOORCTL_EXPORT void DOORCTL_CALL SetSignal(int32_t signal) {
    theProxy().call(Export::SetSignal, signal);
}
DOORCTL_EXPORT void DOORCTL_CALL SetBeaconData(BeaconData beacon) {
    theProxy().setBeaconData(beacon);
}

}  // extern "C"
