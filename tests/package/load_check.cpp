// Loads a doorctl DLL from the release package through atshost's loader
// (host/load: the Windows loader with the wide path, every export by name) and
// drives one stop through it, with the keys and closing time that the settings
// file beside the DLL is expected to give:
//   load_check DLL LEFT_KEY CLOSE_KEY CLOSETIME_MS
// Prints one line per finding; exit status 0 when everything held, 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "host/load/plugin.h"
#include "host/load/process.h"
#include "os/utf8_path.h"

namespace {

int failures = 0;

void check(bool ok, const char* what, long got, long want) {
    if (ok) return;
    ++failures;
    std::printf("FAIL %s: got %ld, want %ld\n", what, got, want);
}

}  // namespace

int main(int argc, char** argv) {
    // The DLL's path from the wide command line: its folder may hold any name.
    const std::vector<std::string> args = host::process::arguments(argc, argv);
    if (args.size() != 4) {
        std::printf("usage: load_check DLL LEFT_KEY CLOSE_KEY CLOSETIME_MS\n");
        return 2;
    }
    const std::int32_t leftKey = std::atoi(args[1].c_str());
    const std::int32_t closeKey = std::atoi(args[2].c_str());
    const std::int32_t closetime = std::atoi(args[3].c_str());

    host::LoadResult loaded = host::loadPlugin(os::pathFromUtf8(args[0]));
    if (!loaded.plugin) {
        // Names every export that is missing, or why the library did not load.
        std::printf("FAIL %s\n", loaded.error.c_str());
        return 1;
    }
    const host::PluginApi& api = loaded.plugin->api();
    const auto load = api.Load;
    const auto dispose = api.Dispose;
    const auto version = api.GetPluginVersion;
    const auto setVehicleSpec = api.SetVehicleSpec;
    const auto initialize = api.Initialize;
    const auto elapse = api.Elapse;
    const auto setPower = api.SetPower;
    const auto keyDown = api.KeyDown;
    const auto doorClose = api.DoorClose;

    check(version() == kPluginVersion, "GetPluginVersion", version(), kPluginVersion);

    std::int32_t panel[slot::kArraySize] = {};
    std::int32_t sound[slot::kArraySize] = {};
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
    loaded.plugin.reset();  // unloads
    std::printf("%s %s: left key %d, close key %d, closing %d ms\n",
                failures == 0 ? "ok" : "FAILED", args[0].c_str(), static_cast<int>(leftKey),
                static_cast<int>(closeKey), static_cast<int>(took));
    return failures == 0 ? 0 : 1;
}
