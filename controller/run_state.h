// The door controller: one process-wide record and the procedures that the
// exported functions call. Key commands and host events only change fields;
// every visible effect is written out by the next frame.
#pragma once

#include <array>
#include <cstdint>

#include "abi/records.h"
#include "abi/slots.h"

struct RunState {
    std::int32_t brakeNotch = 0;
    std::int32_t powerNotch = 0;
    std::int32_t reverserPosition = 0;
    Handles outHandles{};
    std::int32_t lastTime = 0;
    float speed = 0.0f;
    bool moving = false;
    bool hasDeparted = false;
    bool hostDoorsClosed = false;
    bool doorsShut = false;
    std::int32_t leftSwitch = 0;
    std::int32_t rightSwitch = 0;
    bool reopenHeld = false;
    std::int32_t openSide = 0;
    std::int32_t doorCarMode = 0;
    std::int32_t indicatorSide = 0;
    std::int32_t closeDeadline = 0;
    std::int32_t openDoors = 0;
    std::int32_t maxOpenDoors = 0;
    std::int32_t openChance = 0;
    std::int32_t closeChance = 0;
    bool autoFirstOpen = true;
    std::int32_t nextTrial = 0;
    std::int32_t delayedCueTime = 0;
    bool closeNeedsHostClosed = false;
    bool shutWhileHostOpen = false;
    // One-shot cues rest at "leave alone" so that the first frame does not
    // start every sound looping.
    std::int32_t cueDepart = sound::kLeave;
    std::int32_t cueStop = sound::kLeave;
    std::int32_t cueOpenLeft = sound::kLeave;
    std::int32_t cueOpenRight = sound::kLeave;
    std::int32_t cueCloseLeft = sound::kLeave;
    std::int32_t cueCloseRight = sound::kLeave;
    std::int32_t cueShut = sound::kLeave;
    std::int32_t cueRelease = sound::kLeave;
    std::int32_t cueSwitch = sound::kLeave;
    std::int32_t cueModeSwitch = sound::kLeave;
    std::int32_t cueDelayed = sound::kLeave;
    // What the frame decides again only when something changed: a call or a
    // frame left something to decide (`pending`; so the first frame decides
    // everything), or the clock passed `quietUntil`, the last time at which
    // no deadline, delayed cue or trial is due. Until then a frame passes the
    // handles, keeps the speed and writes the values it last decided, in the
    // slot table's order; only the blinking lamp follows the clock.
    bool pending = true;
    bool blinking = false;
    std::int32_t quietUntil = 0;
    std::array<std::int32_t, slot::kPanel.size()> panelValues{};
    std::array<std::int32_t, slot::kSound.size()> soundValues{};
};

// The one record, from library load to unload. Constant-initialised, so it is
// in its load-time state before any code of the library runs.
extern RunState runState;

// Host events.
void onVehicleSpec();
void onInitialize();
void onPower(std::int32_t notch);
void onBrake(std::int32_t notch);
void onReverser(std::int32_t position);
void onHostDoorOpen();
void onHostDoorClose();
void onBeacon(std::int32_t type, std::int32_t value);

// The frame update: controller/frame_update.h.

// Driver commands.
void onKeyDown(std::int32_t key);
void onKeyUp(std::int32_t key);
