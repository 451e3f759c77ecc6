/*
 * Drives the controller through the exported calls into one of four door states, from which a
 * measurement can start. Each entry resets the controller, plays a station stop, then adds the
 * keys, handles and frames the wanted state needs. A single clock value passes through every step
 * and is returned, so the caller can go on from the last frame's time.
 */
#include "door_states.h"

#include <array>

#include "abi/exports.h"
#include "abi/slots.h"
#include "bench/controller_reset.h"
#include "controller/run_state.h"
#include "settings/settings.h"

namespace {

// The least the interface promises: 239 panel and 161 sound elements.
std::array<std::int32_t, slot::kMinPanelSize> panel{};
std::array<std::int32_t, slot::kMinSoundSize> sound{};

// The clock advances before each call, so ten frames from 1000 run at 1016 to 1160, and 1160 is
// returned.
std::int32_t runFrames(std::int32_t t, int count, float speed) {
    for (int i = 0; i < count; ++i) {
        t += kFrameStep;
        VehicleState vs{};
        vs.speed = speed;
        vs.time = t;
        Elapse(vs, panel.data(), sound.data());
    }
    return t;
}

// A station stop as the host sets it up: beacons that allow up to three doors
// and give both chances, so trials open and close doors while released.
std::int32_t standAtStation() {
    // Comes first, so that settings changed by an earlier entry, such as closetime, do not carry
    // over.
    resetController();
    SetVehicleSpec(VehicleSpec{});
    Initialize(0);
    SetReverser(1);
    SetBrake(4);
    SetBeaconData(BeaconData{86, {}, 3});
    SetBeaconData(BeaconData{87, {}, -300});  // negative: the first door opens at once
    SetBeaconData(BeaconData{88, {}, 300});
    return runFrames(1000, 10, 0.0f);
}

std::int32_t release(std::int32_t t) {
    KeyDown(7);  // DoorL with the default bindings
    t = runFrames(t, 1, 0.0f);
    KeyUp(7);
    DoorOpen();  // the host reports its doors open
    return runFrames(t, 10, 0.0f);
}

}  // namespace

std::int32_t enterState(DoorState state) {
    std::int32_t t = standAtStation();
    switch (state) {
        case DoorState::shutAtRest:
            break;
        case DoorState::releasedTrialsRunning:
            t = release(t);
            break;
        case DoorState::closing:
            // Long enough that no measurement outlasts it.
            settings().closetime = 1'000'000'000;
            t = release(t);
            DoorClose();
            KeyDown(8);  // DoorC
            // One frame runs while the key is still down, and another after it comes up.
            t = runFrames(t, 1, 0.0f);
            KeyUp(8);
            t = runFrames(t, 1, 0.0f);
            break;
        case DoorState::moving:
            SetBrake(0);
            SetPower(3);
            t = runFrames(t, 10, 60.0f);
            break;
    }
    return t;
}

// Matches the speed of the frames that enterState runs last, so measured frames continue without a
// jump.
float speedIn(DoorState state) { return state == DoorState::moving ? 60.0f : 0.0f; }

// A nonzero closeDeadline is what tells closing from released; both need an open side.
bool inState(DoorState state) {
    const RunState& s = runState;
    switch (state) {
        case DoorState::shutAtRest:
            return s.doorsShut && s.openSide == 0 && !s.moving;
        case DoorState::releasedTrialsRunning:
            return !s.doorsShut && s.openSide != 0 && s.closeDeadline == 0 && s.openChance > 0 &&
                   s.closeChance > 0;
        case DoorState::closing:
            return !s.doorsShut && s.openSide != 0 && s.closeDeadline != 0;
        case DoorState::moving:
            return s.doorsShut && s.moving;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

const char* nameOf(DoorState state) {
    switch (state) {
        case DoorState::shutAtRest:
            return "shut_at_rest";
        case DoorState::releasedTrialsRunning:
            return "released_trials_running";
        case DoorState::closing:
            return "closing";
        case DoorState::moving:
            return "moving";
    }
    return "?";
}
