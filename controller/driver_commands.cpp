// The driver's five key bindings. Each binding is resolved from its current
// text at every press, so a reloaded setting takes effect at the next key.
#include <string>

#include "abi/keys.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

namespace {

// A binding that names no key matches nothing, not even the "no key" code.
bool bound(const std::string& binding, std::int32_t key) {
    const std::int32_t code = keyCodeOf(binding);
    return code != kNoKey && code == key;
}

// Turns on one release switch, only at rest with no side released or pending.
void release(std::int32_t& on, std::int32_t& off) {
    RunState& s = runState;
    if (!s.moving && s.openSide == 0 && s.leftSwitch == 0 && s.rightSwitch == 0) {
        on = 1;
        off = 0;
        s.closeDeadline = 0;
    }
    s.cueSwitch = sound::kPlayOnce;
}

}  // namespace

void onKeyDown(std::int32_t key) {
    RunState& s = runState;
    const Settings& cfg = settings();
    s.pending = true;  // the next frame decides again

    if (bound(cfg.DoorC, key)) {
        if (s.closeDeadline == 0 && !s.doorsShut &&
            (s.hostDoorsClosed || !s.closeNeedsHostClosed)) {
            s.leftSwitch = 0;
            s.rightSwitch = 0;
        }
        s.cueSwitch = sound::kPlayOnce;
    }
    if (bound(cfg.DoorL, key)) release(s.leftSwitch, s.rightSwitch);
    if (bound(cfg.DoorR, key)) release(s.rightSwitch, s.leftSwitch);
    if (bound(cfg.DoorCar, key) && s.openSide == 0) {
        s.doorCarMode = s.doorCarMode == 1 ? 0 : 1;
        s.cueModeSwitch = sound::kPlayOnce;
    }
    if (bound(cfg.ReOpen, key) && s.closeDeadline != 0) {
        // Re-opening ignores maxOpenDoors.
        s.openDoors = wrap::add(s.openDoors, 1);
        (s.openSide < 0 ? s.cueOpenLeft : s.cueOpenRight) = sound::kPlayOnce;
        s.cueCloseLeft = sound::kStop;
        s.cueCloseRight = sound::kStop;
        s.closeDeadline = 0;
        s.reopenHeld = true;
    }
}

void onKeyUp(std::int32_t key) {
    if (bound(settings().ReOpen, key)) {
        runState.reopenHeld = false;
        runState.pending = true;
    }
}
