// The sixteen functions a host finds by name in a plugin, with the contract
// of each call: when the host makes it and what the plugin may do then. These
// are the rules that `atshost validate` enforces. Every call comes from one
// thread, never two at once; none reports failure; the plugin keeps no pointer
// to anything the host passes beyond the call.
#pragma once

#include "abi/records.h"

// How the entry points are declared: the one place that knows the host's
// calling convention and how a symbol leaves the library.
#if defined(_WIN32)
// 32-bit hosts call with __stdcall (the callee pops its arguments); on x64 the
// keyword is accepted and ignored. Names stay undecorated through the
// module-definition file, not dllexport.
#define DOORCTL_CALL __stdcall
#define DOORCTL_EXPORT
#else
#define DOORCTL_CALL
#define DOORCTL_EXPORT __attribute__((visibility("default")))
#endif

// The interface version a plugin of this kind answers.
inline constexpr int32_t kPluginVersion = 0x00020000;

// The sixteen names in the interface's order. The build reads this list to
// write the library's export tables and to check them, and hosts use it to
// resolve every entry point, so it is the one list of them.
#define DOORCTL_FOR_EACH_EXPORT(X) \
    X(Load)                        \
    X(Dispose)                     \
    X(GetPluginVersion)            \
    X(SetVehicleSpec)              \
    X(Initialize)                  \
    X(Elapse)                      \
    X(SetPower)                    \
    X(SetBrake)                    \
    X(SetReverser)                 \
    X(KeyDown)                     \
    X(KeyUp)                       \
    X(HornBlow)                    \
    X(DoorOpen)                    \
    X(DoorClose)                   \
    X(SetSignal)                   \
    X(SetBeaconData)

inline constexpr int kExportCount = 0
#define DOORCTL_COUNT_EXPORT(name) +1
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_COUNT_EXPORT)
#undef DOORCTL_COUNT_EXPORT
    ;
static_assert(kExportCount == 16, "the interface has sixteen exports");

extern "C" {

// After the library is loaded, before anything else; acquires nothing.
DOORCTL_EXPORT void DOORCTL_CALL Load();
// Before the library is unloaded; releases nothing.
DOORCTL_EXPORT void DOORCTL_CALL Dispose();
// At any time; answers kPluginVersion whatever came before.
DOORCTL_EXPORT int32_t DOORCTL_CALL GetPluginVersion();
// Once the vehicle is known, before the first key; the record is only read.
DOORCTL_EXPORT void DOORCTL_CALL SetVehicleSpec(VehicleSpec spec);
// Before the first frame of each run, and whenever the host restarts the run.
DOORCTL_EXPORT void DOORCTL_CALL Initialize(int32_t mode);
// Once per frame. The only call that may write the panel and sound arrays
// (at least slot::kMinPanelSize and slot::kMinSoundSize elements, abi/slots.h),
// and only their documented slots.
DOORCTL_EXPORT Handles DOORCTL_CALL Elapse(VehicleState state, int32_t* panel, int32_t* sound);
// Between frames, when the driver moves the power handle.
DOORCTL_EXPORT void DOORCTL_CALL SetPower(int32_t notch);
// Between frames, when the driver moves the brake handle.
DOORCTL_EXPORT void DOORCTL_CALL SetBrake(int32_t notch);
// Between frames, when the driver moves the reverser.
DOORCTL_EXPORT void DOORCTL_CALL SetReverser(int32_t position);
// Between frames, when one of the sixteen plugin keys goes down (abi/keys.h).
DOORCTL_EXPORT void DOORCTL_CALL KeyDown(int32_t key);
// Between frames, when a plugin key comes up.
DOORCTL_EXPORT void DOORCTL_CALL KeyUp(int32_t key);
// Between frames, when the horn blows.
DOORCTL_EXPORT void DOORCTL_CALL HornBlow(int32_t horn);
// Between frames, when the host's own doors open.
DOORCTL_EXPORT void DOORCTL_CALL DoorOpen();
// Between frames, when the host's own doors have closed.
DOORCTL_EXPORT void DOORCTL_CALL DoorClose();
// Between frames, when the signal ahead changes.
DOORCTL_EXPORT void DOORCTL_CALL SetSignal(int32_t signal);
// Between frames, when the train passes a beacon; the record is only read.
DOORCTL_EXPORT void DOORCTL_CALL SetBeaconData(BeaconData beacon);

}  // extern "C"

// One function pointer per export, typed from its declaration: how a host,
// the recorder and the tests hold a loaded plugin's entry points.
struct ExportTable {
#define DOORCTL_TABLE_MEMBER(name) decltype(&::name) name = nullptr;
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_TABLE_MEMBER)
#undef DOORCTL_TABLE_MEMBER
};
