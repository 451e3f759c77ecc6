// A small stand-in for the host: loads the plugin DLL with the Windows
// loader, resolves the sixteen entry points by name and drives frames.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "abi/exports.h"

class PluginHost {
public:
    // LoadLibraryA, as the host loads plugins.
    explicit PluginHost(const std::string& path) : module_(LoadLibraryA(path.c_str())) {
        resolve();
    }
    // For paths beyond MAX_PATH, which the ANSI loader call refuses.
    explicit PluginHost(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {
        resolve();
    }
    ~PluginHost() {
        if (module_ == nullptr) return;
        if (Dispose != nullptr) Dispose();
        FreeLibrary(module_);
    }
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool loaded() const { return module_ != nullptr; }
    // Names that GetProcAddress did not find.
    const std::vector<std::string>& missing() const { return missing_; }

    decltype(&::Load) Load = nullptr;
    decltype(&::Dispose) Dispose = nullptr;
    decltype(&::GetPluginVersion) GetPluginVersion = nullptr;
    decltype(&::SetVehicleSpec) SetVehicleSpec = nullptr;
    decltype(&::Initialize) Initialize = nullptr;
    decltype(&::Elapse) Elapse = nullptr;
    decltype(&::SetPower) SetPower = nullptr;
    decltype(&::SetBrake) SetBrake = nullptr;
    decltype(&::SetReverser) SetReverser = nullptr;
    decltype(&::KeyDown) KeyDown = nullptr;
    decltype(&::KeyUp) KeyUp = nullptr;
    decltype(&::HornBlow) HornBlow = nullptr;
    decltype(&::DoorOpen) DoorOpen = nullptr;
    decltype(&::DoorClose) DoorClose = nullptr;
    decltype(&::SetSignal) SetSignal = nullptr;
    decltype(&::SetBeaconData) SetBeaconData = nullptr;

    // What the host starts a run with: the vehicle, then Initialize.
    void startRun() {
        Load();
        SetVehicleSpec(VehicleSpec{});
        Initialize(0);
    }

    // One frame's output; slots the plugin left alone keep kUntouched.
    static constexpr std::int32_t kUntouched = 0x5a5a5a5a;
    struct Frame {
        Handles handles;
        std::array<std::int32_t, 256> panel;
        std::array<std::int32_t, 256> sound;
    };
    Frame elapse(float speed, std::int32_t time) {
        Frame f{};
        f.panel.fill(kUntouched);
        f.sound.fill(kUntouched);
        VehicleState state{};
        state.speed = speed;
        state.time = time;
        f.handles = Elapse(state, f.panel.data(), f.sound.data());
        return f;
    }

private:
    template <class Function>
    void bind(Function& function, const char* name) {
        // Through void(*)(), the one function type that converts to any other.
        function =
            reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
        if (function == nullptr) missing_.emplace_back(name);
    }

    void resolve() {
        if (module_ == nullptr) return;
        bind(Load, "Load");
        bind(Dispose, "Dispose");
        bind(GetPluginVersion, "GetPluginVersion");
        bind(SetVehicleSpec, "SetVehicleSpec");
        bind(Initialize, "Initialize");
        bind(Elapse, "Elapse");
        bind(SetPower, "SetPower");
        bind(SetBrake, "SetBrake");
        bind(SetReverser, "SetReverser");
        bind(KeyDown, "KeyDown");
        bind(KeyUp, "KeyUp");
        bind(HornBlow, "HornBlow");
        bind(DoorOpen, "DoorOpen");
        bind(DoorClose, "DoorClose");
        bind(SetSignal, "SetSignal");
        bind(SetBeaconData, "SetBeaconData");
    }

    HMODULE module_;
    std::vector<std::string> missing_;
};
