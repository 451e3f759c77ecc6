#include "typical_stop.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>

#include "abi/slots.h"
#include "controller/run_state.h"
#include "os/utf8_path.h"
#include "settings/slot_map_files.h"

namespace {

constexpr std::int32_t kStep = 16;  // ms per frame
// The default bindings.
constexpr std::int32_t kDoorL = 7;  // D
constexpr std::int32_t kDoorC = 8;  // E

class Stop {
public:
    Stop(const host::PluginApi& plugin, const slotmap::SlotMap& slots)
        : p_(plugin), slots_(slots) {}

    StopRun run() {
        p_.SetVehicleSpec(VehicleSpec{});
        p_.Initialize(0);
        p_.SetReverser(1);
        p_.SetBeaconData(BeaconData{86, {}, 3});
        // Doors open more often than they close, so some are open at the close.
        p_.SetBeaconData(BeaconData{87, {}, -400});
        p_.SetBeaconData(BeaconData{88, {}, 150});

        // Braking from 40 km/h to a stand over ten seconds, then two at rest.
        p_.SetBrake(4);
        for (int ms = 0; ms < 10'000; ms += kStep) frame(40.0f * (1.0f - ms / 10'000.0f));
        const bool stopped = lamp(slot::kMoving, 0);
        for (int ms = 0; ms < 2'000; ms += kStep) frame(0.0f);

        // Release the left side; the host opens its doors.
        press(kDoorL);
        p_.DoorOpen();
        p_.SetPower(1);
        for (int ms = 0; ms < 30'000; ms += kStep) frame(0.0f);
        const bool released = sawRelease_ && sawOpen_ && power_ == 0;
        p_.SetPower(0);

        // The host closes its doors, the driver closes the plugin's: a timed
        // closing, since doors are open.
        p_.DoorClose();
        sawClose_ = false;
        sawShut_ = false;
        press(kDoorC);
        const bool closing = sawClose_ && !(sawShut_ && shown(slot::kShut));
        for (int ms = 0; ms < 7'000; ms += kStep) frame(0.0f);
        const bool shut = closing && sawShut_ && lamp(slot::kDoorsShut, 1);

        // Departure: twenty seconds of acceleration, then cruising until the
        // delayed cue (at most 32.8 s after the shut) has had its chance.
        p_.SetBrake(0);
        p_.SetPower(3);
        sawDepart_ = false;
        for (int ms = 0; ms < 20'000; ms += kStep) frame(2.0f * ms / 1000.0f);
        for (int ms = 0; ms < 15'000; ms += kStep) frame(40.0f);
        const bool powered = power_ == 3;

        result_.complete =
            stopped && sawStop_ && released && shut && sawDepart_ && sawDelayed_ && powered;
        return result_;
    }

private:
    void frame(float speed) {
        t_ += kStep;
        VehicleState vs{};
        vs.speed = speed;
        vs.time = t_;
        power_ = p_.Elapse(vs, panel_.data(), sound_.data()).power;
        ++result_.elapseCalls;
        // A cue that no slot shows counts as seen.
        const auto fired = [this](int fixed) {
            const int at = slots_.sound[rowOf(slot::kSound, fixed)];
            return at == slotmap::kOff || sound_[static_cast<std::size_t>(at)] == sound::kPlayOnce;
        };
        sawStop_ |= fired(slot::kStopCue);
        sawRelease_ |= fired(slot::kRelease);
        sawOpen_ |= fired(slot::kOpenLeft);
        sawClose_ |= fired(slot::kCloseLeft);
        sawShut_ |= fired(slot::kShut);
        sawDepart_ |= fired(slot::kDepart);
        sawDelayed_ |= fired(slot::kDelayed);
    }

    static std::size_t rowOf(const auto& table, int fixed) {
        std::size_t i = 0;
        while (table[i].slot != fixed) ++i;
        return i;
    }

    // Whether a slot shows the sound of the meaning at `fixed`.
    bool shown(int fixed) const {
        return slots_.sound[rowOf(slot::kSound, fixed)] != slotmap::kOff;
    }

    // The lamp of the meaning at `fixed` shows `value`, or no slot shows it.
    bool lamp(int fixed, std::int32_t value) const {
        const int at = slots_.panel[rowOf(slot::kPanel, fixed)];
        return at == slotmap::kOff || panel_[static_cast<std::size_t>(at)] == value;
    }

    // A key held for one frame.
    void press(std::int32_t key) {
        p_.KeyDown(key);
        ++result_.keyDownCalls;
        frame(0.0f);
        p_.KeyUp(key);
    }

    const host::PluginApi& p_;
    const slotmap::SlotMap& slots_;
    std::array<std::int32_t, slot::kMinPanelSize> panel_{};
    std::array<std::int32_t, slot::kMinSoundSize> sound_{};
    std::int32_t power_ = 0;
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

StopRun runTypicalStop(const host::PluginApi& plugin, const slotmap::SlotMap& slots) {
    return Stop{plugin, slots}.run();
}

StopSite::StopSite(const std::filesystem::path& plugin, const char* settings)
    : sandbox_(std::filesystem::absolute(plugin)) {
    std::string settingsText;
    if (settings != nullptr) {
        std::ifstream in(os::pathFromUtf8(settings), std::ios::binary);
        if (!in) {
            error_ = std::string("cannot read ") + settings;
            return;
        }
        settingsText.assign(std::istreambuf_iterator<char>(in), {});
        sandbox_.writeFile(sandbox_.pluginSettings(), settingsText);
    }
    sandbox_.enter();
    loaded_ = host::loadPlugin(sandbox_.plugin());
    if (!loaded_.plugin) error_ = loaded_.error;
    slots_ = slotmap::slotMapOfFiles({settingsText});
}
