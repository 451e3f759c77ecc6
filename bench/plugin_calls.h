// The exported functions of one loaded copy of the plugin, found by name as
// the host finds them.
#pragma once

#include <string>

#include "abi/exports.h"

struct PluginCalls {
    decltype(&SetVehicleSpec) setVehicleSpec = nullptr;
    decltype(&Initialize) initialize = nullptr;
    decltype(&Elapse) elapse = nullptr;
    decltype(&SetPower) setPower = nullptr;
    decltype(&SetBrake) setBrake = nullptr;
    decltype(&SetReverser) setReverser = nullptr;
    decltype(&KeyDown) keyDown = nullptr;
    decltype(&KeyUp) keyUp = nullptr;
    decltype(&DoorOpen) doorOpen = nullptr;
    decltype(&DoorClose) doorClose = nullptr;
    decltype(&SetBeaconData) setBeaconData = nullptr;
};

// Loads the library at `path` and looks up every call; on failure says why in
// `error` and returns false.
bool loadPlugin(const std::string& path, PluginCalls& calls, std::string& error);
