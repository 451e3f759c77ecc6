#include "typical_stop.h"

#include <array>

#include "bench/controller_reset.h"
#include "controller/key_table.h"
#include "controller/run_state.h"
#include "settings/settings.h"

namespace {

constexpr std::int32_t kStep = 16;  // ms per frame

class Stop {
public:
    StopRun run() {
        resetController();
        SetVehicleSpec(VehicleSpec{});
        Initialize(0);
        SetReverser(1);
        SetBeaconData(BeaconData{86, {}, 3});
        // Doors open more often than they close, so some are open at the close.
        SetBeaconData(BeaconData{87, {}, -400});
        SetBeaconData(BeaconData{88, {}, 150});

        // Braking from 40 km/h to a stand over ten seconds, then two at rest.
        SetBrake(4);
        for (int ms = 0; ms < 10'000; ms += kStep) frame(40.0f * (1.0f - ms / 10'000.0f));
        const bool stopped = !runState.moving;
        for (int ms = 0; ms < 2'000; ms += kStep) frame(0.0f);

        // Release the left side; the host opens its doors.
        press(keyCodeOf(settings().DoorL));
        DoorOpen();
        for (int ms = 0; ms < 30'000; ms += kStep) frame(0.0f);
        const bool released = sawRelease_ && sawOpen_;

        // The host closes its doors, the driver closes the plugin's.
        DoorClose();
        sawClose_ = false;
        sawShut_ = false;
        press(keyCodeOf(settings().DoorC));
        const bool closing = runState.closeDeadline != 0 && sawClose_ && !sawShut_;
        for (int ms = 0; ms < 7'000; ms += kStep) frame(0.0f);
        const bool shut = closing && sawShut_ && runState.doorsShut;

        // Departure: twenty seconds of acceleration, then cruising until the
        // delayed cue (at most 32.8 s after the shut) has had its chance.
        SetBrake(0);
        SetPower(3);
        sawDepart_ = false;
        for (int ms = 0; ms < 20'000; ms += kStep) frame(2.0f * ms / 1000.0f);
        for (int ms = 0; ms < 15'000; ms += kStep) frame(40.0f);

        result_.complete =
            stopped && sawStop_ && released && shut && sawDepart_ && sawDelayed_;
        return result_;
    }

private:
    void frame(float speed) {
        t_ += kStep;
        VehicleState vs{};
        vs.speed = speed;
        vs.time = t_;
        Elapse(vs, panel_.data(), sound_.data());
        ++result_.elapseCalls;
        const auto fired = [this](int slotNumber) { return sound_[slotNumber] == sound::kPlayOnce; };
        sawStop_ |= fired(slot::kStop);
        sawRelease_ |= fired(slot::kRelease);
        sawOpen_ |= fired(slot::kOpenLeft);
        sawClose_ |= fired(slot::kCloseLeft);
        sawShut_ |= fired(slot::kShut);
        sawDepart_ |= fired(slot::kDepart);
        sawDelayed_ |= fired(slot::kDelayed);
    }

    // A key held for one frame.
    void press(std::int32_t key) {
        KeyDown(key);
        ++result_.keyDownCalls;
        frame(0.0f);
        KeyUp(key);
    }

    std::array<std::int32_t, 239> panel_{};
    std::array<std::int32_t, 161> sound_{};
    std::int32_t t_ = 0;
    StopRun result_;
    bool sawStop_ = false;
    bool sawRelease_ = false;
    bool sawOpen_ = false;
    bool sawClose_ = false;
    bool sawShut_ = false;
    bool sawDepart_ = false;
    bool sawDelayed_ = false;
};

}  // namespace

StopRun runTypicalStop() {
    return Stop{}.run();
}
