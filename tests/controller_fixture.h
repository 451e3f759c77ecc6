// Drives the controller through the exported functions, as the host does,
// from the state the library has right after it is loaded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>

#include "abi/exports.h"
#include "abi/keys.h"
#include "abi/slots.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

inline constexpr std::int32_t kCanary = 0x5A5A5A5A;

// The host's usual frame step.
inline constexpr std::int32_t kFrameStep = 16;

// Seeds the generator so that its next draws are exactly `draws`; an
// independent copy tells which seed gives them.
inline void seedSoNextDrawsAre(std::initializer_list<bool (*)(std::int32_t)> draws) {
    for (std::uint32_t seed = 1;; ++seed) {
        std::minstd_rand probe(seed);
        bool fits = true;
        for (auto wanted : draws) fits = fits && wanted(static_cast<std::int32_t>(probe() % 1000u));
        if (fits) {
            drawGenerator().seed(seed);
            return;
        }
    }
}

inline bool below100(std::int32_t r) { return r < 100; }

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runState = RunState{};
        settings().setDefaults();
        settings().lastPath = "./ATS.ini";
        drawGenerator().seed();
        panel.fill(kCanary);
        sound.fill(kCanary);
        lastFrame = 0;
    }

    // One frame at `time`: its handles are returned, its slots left in
    // `panel` and `sound`.
    Handles frame(std::int32_t time, float speed = 0.0f) {
        VehicleState state{};
        state.speed = speed;
        state.time = time;
        lastFrame = time;
        return Elapse(state, panel.data(), sound.data());
    }

    // The frame after the last one: where the calls made since then show.
    Handles next(float speed = 0.0f) { return frame(wrap::add(lastFrame, kFrameStep), speed); }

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

    // The closing ends in the frame at `deadline` and not a millisecond before.
    void expectShutAt(std::int32_t deadline) {
        frame(wrap::sub(deadline, 1));
        EXPECT_EQ(panel[slot::kDoorsShut], 0) << "just before " << deadline;
        frame(deadline);
        EXPECT_EQ(panel[slot::kDoorsShut], 1) << "at " << deadline;
        EXPECT_EQ(sound[slot::kShut], sound::kPlayOnce) << "at " << deadline;
    }

    std::array<std::int32_t, slot::kArraySize> panel{};
    std::array<std::int32_t, slot::kArraySize> sound{};
    std::int32_t lastFrame = 0;
};
