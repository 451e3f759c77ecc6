// A small stand-in for the host: loads the plugin DLL through atshost's own
// loader (host/load: the Windows loader with the wide path, the sixteen entry
// points by name) and drives frames. The entry points are members, named as
// the interface names them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "host/load/plugin.h"

class PluginHost : public host::PluginApi {
public:
    explicit PluginHost(const std::filesystem::path& path) : loaded_(host::loadPlugin(path)) {
        if (loaded_.plugin) static_cast<host::PluginApi&>(*this) = loaded_.plugin->api();
    }
    // Dispose, then the unload, as the host ends.
    ~PluginHost() {
        if (loaded_.plugin) Dispose();
    }
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool loaded() const { return loaded_.plugin != nullptr; }
    // Why it did not load, in one line.
    const std::string& error() const { return loaded_.error; }
    // Names that were not found, when the library itself loaded.
    const std::vector<std::string>& missing() const { return loaded_.missing; }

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
        std::array<std::int32_t, slot::kArraySize> panel;
        std::array<std::int32_t, slot::kArraySize> sound;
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
    host::LoadResult loaded_;
};
