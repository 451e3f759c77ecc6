// A frame that decides: handles with the traction interlock, the door
// sequence, random door activity, moving and stopped, and every owned slot's
// value. Runs in the frame, so it is arithmetic on the record only: no
// allocation, no I/O. The frame with nothing to decide: frame_update.h.
#include "controller/frame_update.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "controller/delayed_cue.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "controller/wrap.h"
#include "settings/settings.h"

namespace {

using frame_detail::kMovingAbove;
using frame_detail::rowOf;

constexpr std::int32_t kTrialInterval = 5000;  // ms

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

// Keeps each value of a decided frame by its meaning's row.
struct Values {
    RunState& s;

    template <int kFixed>
    void panel(std::int32_t value) const {
        s.panelValues[rowOf(slot::kPanel, kFixed)] = value;
    }
    template <int kFixed>
    void sound(std::int32_t value) const {
        s.soundValues[rowOf(slot::kSound, kFixed)] = value;
    }
};

void decideValues(std::int32_t t) {
    RunState& s = runState;
    const Values out{s};
    using namespace slot;
    // This frame's door state set doorsShut together with openSide and
    // indicatorSide: shut means no side and no indicator, so those slots are
    // constants then.
    if (s.doorsShut) {
        out.panel<kRightReleased>(0);
        out.panel<kLeftReleased>(0);
        out.panel<kRightIndicator>(0);
        out.panel<kLeftIndicator>(0);
        out.panel<kHostOpenBlink>(0);
        out.sound<kReleasedMode0>(sound::kStop);
        out.sound<kReleasedMode1>(sound::kStop);
    } else {
        out.panel<kRightReleased>(s.openSide > 0);
        out.panel<kLeftReleased>(s.openSide < 0);
        out.panel<kRightIndicator>(s.indicatorSide > 0);
        out.panel<kLeftIndicator>(s.indicatorSide < 0);
        out.panel<kHostOpenBlink>(!s.hostDoorsClosed && (t % 1000) / 500 != 0);
        out.sound<kReleasedMode0>(s.doorCarMode == 0 ? sound::kLoop : sound::kStop);
        out.sound<kReleasedMode1>(s.doorCarMode == 1 ? sound::kLoop : sound::kStop);
    }
    out.panel<kDoorsShut>(s.doorsShut);
    out.panel<kDoorCarMode>(s.doorCarMode);
    out.panel<kLeftSwitch>(s.leftSwitch);
    out.panel<kRightSwitch>(s.rightSwitch);
    out.panel<kShutWhileHostOpen>(s.shutWhileHostOpen);
    out.panel<kMoving>(s.moving);

    out.sound<kDepart>(s.cueDepart);
    out.sound<kStopCue>(s.cueStop);
    out.sound<kOpenLeft>(s.cueOpenLeft);
    out.sound<kOpenRight>(s.cueOpenRight);
    out.sound<kCloseLeft>(s.cueCloseLeft);
    out.sound<kCloseRight>(s.cueCloseRight);
    out.sound<kShut>(s.cueShut);
    out.sound<kRelease>(s.cueRelease);
    out.sound<kSwitch>(s.cueSwitch);
    out.sound<kModeSwitch>(s.cueModeSwitch);
    out.sound<kDelayed>(s.cueDelayed);
}

void resetOneShotCues() {
    RunState& s = runState;
    s.cueDepart = s.cueStop = sound::kLeave;
    s.cueOpenLeft = s.cueOpenRight = sound::kLeave;
    s.cueCloseLeft = s.cueCloseRight = sound::kLeave;
    s.cueShut = s.cueRelease = s.cueSwitch = s.cueModeSwitch = s.cueDelayed = sound::kLeave;
}

// Whether the start of a closing would act in the next frame as it stands.
bool closingDue(const RunState& s) {
    if (s.leftSwitch != 0) return s.rightSwitch == 0 && s.openSide != -1;
    if (s.rightSwitch != 0) return s.openSide != +1;
    return !s.reopenHeld && s.closeDeadline == 0 && s.openSide != 0;
}

bool anyCue(const RunState& s) {
    for (const std::int32_t c :
         {s.cueDepart, s.cueStop, s.cueOpenLeft, s.cueOpenRight, s.cueCloseLeft, s.cueCloseRight,
          s.cueShut, s.cueRelease, s.cueSwitch, s.cueModeSwitch, s.cueDelayed}) {
        if (c != sound::kLeave) return true;
    }
    return false;
}

// The whole frame's decisions, in their order, and its values.
void decideFrame(float speed, std::int32_t t, const Settings& cfg) {
    RunState& s = runState;
    const std::int32_t prev = s.lastTime;
    const bool shutAtStart = s.doorsShut;
    s.lastTime = t;

    // The interlock looks at the previous frame's shut flag: traction is cut
    // from the frame after a release and restored the frame after the shut.
    s.outHandles.brake = s.brakeNotch;
    s.outHandles.reverser = s.reverserPosition;
    s.speed = speed;
    s.outHandles.constantSpeed = 0;
    s.outHandles.power = shutAtStart || cfg.DIR == 0 ? s.powerNotch : 0;

    startClosingIfDue(t);
    endClosingIfDue(t);
    fireDelayedCueIfDue(t);
    updateDoorState(t, prev, shutAtStart);
    updateMoving();

    // Shut here while the host reports its doors open, after a departure.
    s.shutWhileHostOpen = s.doorsShut && !s.hostDoorsClosed && s.hasDeparted;

    decideValues(t);
    // Cues go out once: the next frame decides again, to send "leave" instead.
    const bool cued = anyCue(s);
    resetOneShotCues();

    // Every later frame's decisions would change nothing until one of these
    // comes due; a deadline at the very start of the clock is due at once.
    s.blinking = !s.doorsShut && !s.hostDoorsClosed;
    s.pending = cued || closingDue(s) || s.closeDeadline == INT32_MIN;
    std::int32_t until = s.nextTrial;  // a trial or the trial clock after it
    if (s.closeDeadline != 0) until = std::min(until, s.closeDeadline - 1);
    if (s.delayedCueTime != 0) until = std::min(until, s.delayedCueTime);
    s.quietUntil = until;
}

}  // namespace

Handles frame_detail::decidingFrame(const VehicleState& state, std::int32_t* panel,
                                    std::int32_t* sound) {
    const Settings& cfg = settings();
    decideFrame(std::fabs(state.speed), state.time, cfg);
    writeValues(runState, cfg, panel, sound);
    return runState.outHandles;
}
