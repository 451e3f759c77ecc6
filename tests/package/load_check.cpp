// Loads a doorctl DLL from the release package the way the simulator does and
// drives one stop through it, with the keys and closing time that the settings
// file beside the DLL is expected to give:
//   load_check DLL LEFT_KEY CLOSE_KEY CLOSETIME_MS
// Prints one line per finding; exit status 0 when everything held, 1 otherwise.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "abi/exports.h"

namespace {

int failures = 0;

void check(bool ok, const char* what, long got, long want) {
    if (ok) return;
    ++failures;
    std::printf("FAIL %s: got %ld, want %ld\n", what, got, want);
}

template <typename Fn>
Fn resolve(HMODULE module, const char* name) {
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        std::printf("FAIL export %s missing\n", name);
        std::exit(1);
    }
    // The exports' declarations in plugin/abi.h give the calling convention.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::printf("usage: load_check DLL LEFT_KEY CLOSE_KEY CLOSETIME_MS\n");
        return 2;
    }
    const std::int32_t leftKey = std::atoi(argv[2]);
    const std::int32_t closeKey = std::atoi(argv[3]);
    const std::int32_t closetime = std::atoi(argv[4]);

    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("FAIL LoadLibraryA(%s): error %lu\n", argv[1], GetLastError());
        return 1;
    }
    const char* const names[] = {
        "Load",     "Dispose",   "GetPluginVersion", "SetVehicleSpec", "Initialize", "Elapse",
        "SetPower", "SetBrake",  "SetReverser",      "KeyDown",        "KeyUp",      "HornBlow",
        "DoorOpen", "DoorClose", "SetSignal",        "SetBeaconData"};
    for (const char* name : names) resolve<FARPROC>(module, name);

    const auto load = resolve<decltype(&Load)>(module, "Load");
    const auto dispose = resolve<decltype(&Dispose)>(module, "Dispose");
    const auto version = resolve<decltype(&GetPluginVersion)>(module, "GetPluginVersion");
    const auto setVehicleSpec = resolve<decltype(&SetVehicleSpec)>(module, "SetVehicleSpec");
    const auto initialize = resolve<decltype(&Initialize)>(module, "Initialize");
    const auto elapse = resolve<decltype(&Elapse)>(module, "Elapse");
    const auto setPower = resolve<decltype(&SetPower)>(module, "SetPower");
    const auto keyDown = resolve<decltype(&KeyDown)>(module, "KeyDown");
    const auto doorClose = resolve<decltype(&DoorClose)>(module, "DoorClose");

    check(version() == kPluginVersion, "GetPluginVersion", version(), kPluginVersion);

    std::int32_t panel[256] = {};
    std::int32_t sound[256] = {};
    VehicleState state{};
    auto frame = [&](std::int32_t time) {
        state.time = time;
        state.speed = 0.0f;
        return elapse(state, panel, sound);
    };

    load();
    setVehicleSpec(VehicleSpec{});
    initialize(0);
    setPower(3);
    doorClose();  // the simulator reports its doors closed, so the close key is accepted

    std::int32_t t = 1000;
    frame(t);
    check(panel[20] == 1, "doors shut after the first frame (panel 20)", panel[20], 1);

    keyDown(leftKey);
    frame(t += 16);
    check(panel[201] == 1, "left side released (panel 201)", panel[201], 1);
    check(panel[20] == 0, "doors not shut while released (panel 20)", panel[20], 0);
    check(sound[155] == 1, "release cue (sound 155)", sound[155], 1);
    check(sound[150] == 1, "first door opens (sound 150)", sound[150], 1);
    const Handles cut = frame(t += 16);
    check(cut.power == 0, "traction cut while released", cut.power, 0);

    keyDown(closeKey);
    frame(t += 16);
    const std::int32_t closingStart = t;
    check(sound[152] == 1, "left closing cue (sound 152)", sound[152], 1);

    std::int32_t shutAt = -1;
    while (t < closingStart + closetime + 1000) {
        frame(t += 16);
        if (panel[20] == 1) {
            shutAt = t;
            break;
        }
    }
    // The doors shut at the first frame at or after the deadline.
    const std::int32_t took = shutAt - closingStart;
    if (shutAt < 0) {
        check(false, "doors shut within a second after closetime (ms waited)", t - closingStart,
              closetime);
    } else {
        check(took >= closetime && took < closetime + 16, "closing time in ms", took, closetime);
    }
    const Handles restored = frame(t += 16);
    check(restored.power == 3, "traction restored after the shut", restored.power, 3);

    dispose();
    FreeLibrary(module);
    std::printf("%s %s: left key %d, close key %d, closing %d ms\n",
                failures == 0 ? "ok" : "FAILED", argv[1], static_cast<int>(leftKey),
                static_cast<int>(closeKey), static_cast<int>(took));
    return failures == 0 ? 0 : 1;
}
