// The host's events between frames: they only record what the host said.
#include <algorithm>

#include "abi/slots.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

namespace {
constexpr std::int32_t kMaxChance = 500;  // per mille
}

void onVehicleSpec() { runState.closeNeedsHostClosed = settings().doorlock != 0; }

// Each event below changes what a frame decides on, so the next frame decides.

void onInitialize() {
    RunState& s = runState;
    s.pending = true;
    s.lastTime = 0;
    s.speed = 0.0f;
    s.moving = false;
    s.hasDeparted = false;
    s.leftSwitch = 0;
    s.rightSwitch = 0;
    s.openSide = 0;
    s.doorCarMode = 1;
    s.indicatorSide = 0;
    s.openDoors = 0;
    s.maxOpenDoors = settings().DoorNum;
    s.openChance = 0;
    s.autoFirstOpen = true;
    s.nextTrial = 0;
    s.delayedCueTime = 0;
}

void onPower(std::int32_t notch) { runState.powerNotch = notch; }
void onBrake(std::int32_t notch) { runState.brakeNotch = notch; }
void onReverser(std::int32_t position) { runState.reverserPosition = position; }
void onHostDoorOpen() {
    runState.hostDoorsClosed = false;
    runState.pending = true;
}
void onHostDoorClose() {
    runState.hostDoorsClosed = true;
    runState.pending = true;
}

void onBeacon(std::int32_t type, std::int32_t value) {
    runState.pending = true;
    switch (type) {
        case beacon::kMostDoors:  // how many doors random openings may reach here
            runState.maxOpenDoors = std::min(settings().DoorNum, value);
            break;
        case beacon::kOpenChance:  // the sign says whether the first door opens at once
            runState.openChance = std::min(wrap::abs(value), kMaxChance);
            runState.autoFirstOpen = value <= 0;
            break;
        case beacon::kCloseChance:
            runState.closeChance = std::min(wrap::abs(value), kMaxChance);
            break;
        default:
            break;
    }
}
