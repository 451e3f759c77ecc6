// Drives the controller through the exported functions, as the host does,
// from the state the library has right after it is loaded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "abi/exports.h"
#include "abi/keys.h"
#include "abi/slots.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

inline constexpr std::int32_t kCanary = 0x5A5A5A5A;

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runState = RunState{};
        settings().setDefaults();
        settings().lastPath = "./ATS.ini";
        drawGenerator().seed();
        panel.fill(kCanary);
        sound.fill(kCanary);
    }

    Handles frame(std::int32_t time, float speed = 0.0f) {
        VehicleState state{};
        state.speed = speed;
        state.time = time;
        return Elapse(state, panel.data(), sound.data());
    }

    static void beacon(std::int32_t type, std::int32_t value) {
        BeaconData data{};
        data.type = type;
        data.value = value;
        SetBeaconData(data);
    }

    static void key(const char* name) { KeyDown(keyCodeOf(name)); }

    // A run started the way the host starts one, standing with the doors shut
    // after one frame at `time`.
    void startRun(std::int32_t time = 1000) {
        SetVehicleSpec(VehicleSpec{});
        Initialize(0);
        frame(time);
    }

    // Left side released at `time` with the automatic first door open.
    void releaseLeft(std::int32_t time) {
        key("D");
        frame(time);
    }

    std::array<std::int32_t, slot::kArraySize> panel{};
    std::array<std::int32_t, slot::kArraySize> sound{};
};
