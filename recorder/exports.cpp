// The sixteen entry points of the proxy: each hands its call to the one
// proxy, which forwards it to the real plugin and records it.
#include "abi/exports.h"

#include "recorder/proxy.h"

using rec::theProxy;

extern "C" {

// Load, Dispose, GetPluginVersion and Elapse have proxy methods of their own; the other twelve
// entry points share the call template.
DOORCTL_EXPORT void DOORCTL_CALL Load() { theProxy().load(); }
DOORCTL_EXPORT void DOORCTL_CALL Dispose() { theProxy().dispose(); }
DOORCTL_EXPORT int32_t DOORCTL_CALL GetPluginVersion() { return theProxy().getPluginVersion(); }
// The CallId is a template argument, so the kind of call is fixed at compile time and only the
// arguments travel at run time.
DOORCTL_EXPORT void DOORCTL_CALL SetVehicleSpec(VehicleSpec spec) {
    theProxy().call<CallId::SetVehicleSpec>(spec);
}
DOORCTL_EXPORT void DOORCTL_CALL Initialize(int32_t mode) {
    theProxy().call<CallId::Initialize>(mode);
}
// Passes on the host's own array pointers without copying the arrays here, and returns the proxy's
// Handles to the host.
DOORCTL_EXPORT Handles DOORCTL_CALL Elapse(VehicleState state, int32_t* panel, int32_t* sound) {
    return theProxy().elapse(state, panel, sound);
}
DOORCTL_EXPORT void DOORCTL_CALL SetPower(int32_t notch) {
    theProxy().call<CallId::SetPower>(notch);
}
DOORCTL_EXPORT void DOORCTL_CALL SetBrake(int32_t notch) {
    theProxy().call<CallId::SetBrake>(notch);
}
DOORCTL_EXPORT void DOORCTL_CALL SetReverser(int32_t position) {
    theProxy().call<CallId::SetReverser>(position);
}
// KeyDown and KeyUp take the same argument type, so the argument would not give away a swapped
// CallId; each has to match the function around it.
DOORCTL_EXPORT void DOORCTL_CALL KeyDown(int32_t key) { theProxy().call<CallId::KeyDown>(key); }
DOORCTL_EXPORT void DOORCTL_CALL KeyUp(int32_t key) { theProxy().call<CallId::KeyUp>(key); }
DOORCTL_EXPORT void DOORCTL_CALL HornBlow(int32_t horn) { theProxy().call<CallId::HornBlow>(horn); }
// With no argument to pass, the CallId alone tells this call from DoorClose.
DOORCTL_EXPORT void DOORCTL_CALL DoorOpen() { theProxy().call<CallId::DoorOpen>(); }
DOORCTL_EXPORT void DOORCTL_CALL DoorClose() { theProxy().call<CallId::DoorClose>(); }
DOORCTL_EXPORT void DOORCTL_CALL SetSignal(int32_t signal) {
    theProxy().call<CallId::SetSignal>(signal);
}
DOORCTL_EXPORT void DOORCTL_CALL SetBeaconData(BeaconData beacon) {
    theProxy().call<CallId::SetBeaconData>(beacon);
}

}  // extern "C"
