// The frame update: handles with the traction interlock, the door sequence,
// random door activity, moving and stopped, and every owned slot. Runs every
// frame, so it is arithmetic on the record only: no allocation, no I/O.
#include <cmath>

#include "controller/delayed_cue.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

namespace {

constexpr std::int32_t kTrialInterval = 5000;  // ms
constexpr float kMovingAbove = 5.0f;           // km/h

std::int32_t& openingCue(std::int32_t side) {
    return side < 0 ? runState.cueOpenLeft : runState.cueOpenRight;
}

std::int32_t& closingCue(std::int32_t side) {
    return side < 0 ? runState.cueCloseLeft : runState.cueCloseRight;
}

void startClosingIfDue(std::int32_t t) {
    RunState& s = runState;
    if (s.leftSwitch != 0) {
        if (s.rightSwitch == 0) s.openSide = -1;
    } else if (s.rightSwitch != 0) {
        s.openSide = +1;
    } else if (s.reopenHeld) {
        // The re-open key holds the doors released.
    } else if (s.closeDeadline == 0 && s.openSide != 0) {
        if (s.openDoors != 0) {
            s.closeDeadline = wrap::add(t, settings().closetime);
            closingCue(s.openSide) = sound::kPlayOnce;
            s.cueOpenLeft = sound::kStop;
            s.cueOpenRight = sound::kStop;
        } else {
            // Nothing to close: the deadline is now, so the closing ends this
            // frame (unless now is 0, which means "no closing").
            s.closeDeadline = t;
        }
        s.openDoors = 0;
    }
}

void endClosingIfDue(std::int32_t t) {
    RunState& s = runState;
    if (s.closeDeadline == 0 || s.closeDeadline > t) return;
    s.closeDeadline = 0;
    s.openSide = 0;
    s.delayedCueTime = delayedCueDue(t);
}

void fireDelayedCueIfDue(std::int32_t t) {
    RunState& s = runState;
    if (s.delayedCueTime != 0 && s.delayedCueTime < t) {
        s.cueDelayed = sound::kPlayOnce;
        s.delayedCueTime = 0;
    }
}

void runDoorTrial(std::int32_t t) {
    RunState& s = runState;
    if (t <= s.nextTrial) return;
    const bool active = s.openChance > 0 && s.closeChance > 0;
    if (s.openDoors < s.maxOpenDoors) {
        if (draw() < s.openChance && active) {
            s.openDoors = wrap::add(s.openDoors, 1);
            openingCue(s.openSide) = sound::kPlayOnce;
            s.nextTrial = wrap::add(t, kTrialInterval);
            return;
        }
    }
    if (s.openDoors > 0) {
        if (draw() < s.closeChance && active) {
            s.openDoors = wrap::sub(s.openDoors, 1);
            closingCue(s.openSide) = sound::kPlayOnce;
            s.nextTrial = wrap::add(t, kTrialInterval);
            return;
        }
    }
    s.nextTrial = wrap::add(t, kTrialInterval);
}

void keepTrialClock(std::int32_t t, std::int32_t prev) {
    if (t > runState.nextTrial) runState.nextTrial = wrap::add(prev, kTrialInterval);
}

void updateDoorState(std::int32_t t, std::int32_t prev, bool shutAtStart) {
    RunState& s = runState;
    if (s.openSide != 0) {
        if (shutAtStart) {
            s.cueRelease = sound::kPlayOnce;
            if (s.autoFirstOpen) {
                // The first door of a release ignores maxOpenDoors.
                s.openDoors = wrap::add(s.openDoors, 1);
                openingCue(s.openSide) = sound::kPlayOnce;
            }
        }
        s.doorsShut = false;
        s.indicatorSide = s.doorCarMode * s.openSide;
        if (s.closeDeadline == 0) {
            runDoorTrial(t);
            return;
        }
    } else {
        if (!shutAtStart) s.cueShut = sound::kPlayOnce;
        s.doorsShut = true;
        s.indicatorSide = 0;
    }
    keepTrialClock(t, prev);
}

void updateMoving() {
    RunState& s = runState;
    if (s.moving) {
        if (s.speed <= kMovingAbove) {
            s.moving = false;
            s.cueStop = sound::kPlayOnce;
        }
    } else if (s.speed > kMovingAbove) {
        s.moving = true;
        s.cueDepart = sound::kPlayOnce;
        s.hasDeparted = true;
    }
}

constexpr std::size_t rowOf(const auto& table, int fixed) {
    std::size_t i = 0;
    while (table[i].slot != fixed) ++i;
    return i;
}

// Puts each value at its meaning's slot: the fixed number when no file moved
// any (the common case, where the compiler folds the slots into the stores),
// else the resolved one, skipping a meaning that is off when some are (the
// frame writes nothing when all are).
template <Settings::SlotForm kForm>
struct Outputs {
    std::int32_t* panelArray;
    std::int32_t* soundArray;
    const slotmap::SlotMap& map;

    template <int kFixed>
    void panel(std::int32_t value) const {
        put<kFixed>(panelArray, map.panel[rowOf(slot::kPanel, kFixed)], value);
    }
    template <int kFixed>
    void sound(std::int32_t value) const {
        put<kFixed>(soundArray, map.sound[rowOf(slot::kSound, kFixed)], value);
    }

private:
    template <int kFixed>
    static void put(std::int32_t* array, int moved, std::int32_t value) {
        if constexpr (kForm == Settings::SlotForm::fixed) {
            array[kFixed] = value;
        } else if constexpr (kForm == Settings::SlotForm::moved) {
            array[moved] = value;
        } else if (moved != slotmap::kOff) {
            array[moved] = value;
        }
    }
};

template <Settings::SlotForm kForm>
void writeOutputs(std::int32_t t, const Outputs<kForm>& out) {
    const RunState& s = runState;
    using namespace slot;
    // This frame's door state set doorsShut together with openSide and
    // indicatorSide: shut means no side and no indicator, so those slots are
    // constants then.
    if (s.doorsShut) {
        out.template panel<kRightReleased>(0);
        out.template panel<kLeftReleased>(0);
        out.template panel<kRightIndicator>(0);
        out.template panel<kLeftIndicator>(0);
        out.template panel<kHostOpenBlink>(0);
        out.template sound<kReleasedMode0>(sound::kStop);
        out.template sound<kReleasedMode1>(sound::kStop);
    } else {
        out.template panel<kRightReleased>(s.openSide > 0);
        out.template panel<kLeftReleased>(s.openSide < 0);
        out.template panel<kRightIndicator>(s.indicatorSide > 0);
        out.template panel<kLeftIndicator>(s.indicatorSide < 0);
        out.template panel<kHostOpenBlink>(!s.hostDoorsClosed && (t % 1000) / 500 != 0);
        out.template sound<kReleasedMode0>(s.doorCarMode == 0 ? sound::kLoop : sound::kStop);
        out.template sound<kReleasedMode1>(s.doorCarMode == 1 ? sound::kLoop : sound::kStop);
    }
    out.template panel<kDoorsShut>(s.doorsShut);
    out.template panel<kDoorCarMode>(s.doorCarMode);
    out.template panel<kLeftSwitch>(s.leftSwitch);
    out.template panel<kRightSwitch>(s.rightSwitch);
    out.template panel<kShutWhileHostOpen>(s.shutWhileHostOpen);
    out.template panel<kMoving>(s.moving);

    out.template sound<kDepart>(s.cueDepart);
    out.template sound<kStopCue>(s.cueStop);
    out.template sound<kOpenLeft>(s.cueOpenLeft);
    out.template sound<kOpenRight>(s.cueOpenRight);
    out.template sound<kCloseLeft>(s.cueCloseLeft);
    out.template sound<kCloseRight>(s.cueCloseRight);
    out.template sound<kShut>(s.cueShut);
    out.template sound<kRelease>(s.cueRelease);
    out.template sound<kSwitch>(s.cueSwitch);
    out.template sound<kModeSwitch>(s.cueModeSwitch);
    out.template sound<kDelayed>(s.cueDelayed);
}

void resetOneShotCues() {
    RunState& s = runState;
    s.cueDepart = s.cueStop = sound::kLeave;
    s.cueOpenLeft = s.cueOpenRight = sound::kLeave;
    s.cueCloseLeft = s.cueCloseRight = sound::kLeave;
    s.cueShut = s.cueRelease = s.cueSwitch = s.cueModeSwitch = s.cueDelayed = sound::kLeave;
}

}  // namespace

Handles frameUpdate(float speed, std::int32_t t, std::int32_t* panel, std::int32_t* sound) {
    RunState& s = runState;
    const Settings& cfg = settings();
    const std::int32_t prev = s.lastTime;
    const bool shutAtStart = s.doorsShut;
    s.lastTime = t;

    // The interlock looks at the previous frame's shut flag: traction is cut
    // from the frame after a release and restored the frame after the shut.
    s.outHandles.brake = s.brakeNotch;
    s.outHandles.reverser = s.reverserPosition;
    s.speed = std::fabs(speed);
    s.outHandles.constantSpeed = 0;
    s.outHandles.power = shutAtStart || cfg.DIR == 0 ? s.powerNotch : 0;

    startClosingIfDue(t);
    endClosingIfDue(t);
    fireDelayedCueIfDue(t);
    updateDoorState(t, prev, shutAtStart);
    updateMoving();

    // Shut here while the host reports its doors open, after a departure.
    s.shutWhileHostOpen = s.doorsShut && !s.hostDoorsClosed && s.hasDeparted;

    using enum Settings::SlotForm;
    if (cfg.slotForm == fixed)
        writeOutputs(t, Outputs<fixed>{panel, sound, cfg.slots});
    else if (cfg.slotForm == moved)
        writeOutputs(t, Outputs<moved>{panel, sound, cfg.slots});
    else if (cfg.slotForm == movedSomeOff)
        writeOutputs(t, Outputs<movedSomeOff>{panel, sound, cfg.slots});
    // Every meaning off: nothing to write, and no value to compute.
    resetOneShotCues();
    return s.outHandles;
}
