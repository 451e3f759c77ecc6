// doorctl changed in one behaviour, for the replay's divergence test: every
// call goes to the real plugin, except that the stop cue never sounds.
#include <dlfcn.h>

#include <cstdlib>

#include "abi/exports.h"
#include "abi/slots.h"

namespace {

// The table is built once, on the first call to any export, and the library handle is never
// closed, so the entry points stay valid until the process ends.
const ExportTable& real() {
    static const ExportTable r = [] {
        ExportTable x;
        // RTLD_LOCAL keeps the real plugin's symbols, named like the exports below, out of the
        // global scope; RTLD_NOW makes an unresolved function fail here rather than in a later
        // call.
        void* lib = dlopen(DOORCTL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) std::abort();
// One name serves as both member and symbol: for Load, x.Load takes the address dlsym finds for
// "Load".
#define BIND(name) x.name = reinterpret_cast<decltype(x.name)>(dlsym(lib, #name));
        DOORCTL_FOR_EACH_EXPORT(BIND)
#undef BIND
        return x;
    }();
    return r;
}

}  // namespace

extern "C" {
DOORCTL_EXPORT void Load() { real().Load(); }
DOORCTL_EXPORT void Dispose() { real().Dispose(); }
DOORCTL_EXPORT int32_t GetPluginVersion() { return real().GetPluginVersion(); }
DOORCTL_EXPORT void SetVehicleSpec(VehicleSpec s) { real().SetVehicleSpec(s); }
DOORCTL_EXPORT void Initialize(int32_t m) { real().Initialize(m); }
DOORCTL_EXPORT Handles Elapse(VehicleState s, int32_t* panel, int32_t* sound) {
    const Handles h = real().Elapse(s, panel, sound);
    // This must follow the real call, which may write the cue into the caller's array. Only
    // kPlayOnce is replaced; other values and the returned handles pass through.
    if (sound[slot::kStopCue] == sound::kPlayOnce) sound[slot::kStopCue] = sound::kLeave;
    return h;
}
DOORCTL_EXPORT void SetPower(int32_t n) { real().SetPower(n); }
DOORCTL_EXPORT void SetBrake(int32_t n) { real().SetBrake(n); }
DOORCTL_EXPORT void SetReverser(int32_t n) { real().SetReverser(n); }
DOORCTL_EXPORT void KeyDown(int32_t k) { real().KeyDown(k); }
DOORCTL_EXPORT void KeyUp(int32_t k) { real().KeyUp(k); }
DOORCTL_EXPORT void HornBlow(int32_t n) { real().HornBlow(n); }
DOORCTL_EXPORT void DoorOpen() { real().DoorOpen(); }
DOORCTL_EXPORT void DoorClose() { real().DoorClose(); }
DOORCTL_EXPORT void SetSignal(int32_t n) { real().SetSignal(n); }
DOORCTL_EXPORT void SetBeaconData(BeaconData b) { real().SetBeaconData(b); }
}
