// Long random runs through the exported functions, checking after every frame
// what must always hold, from the outputs the host sees and a model of the
// calls made since the previous frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "abi/exports.h"
#include "abi/keys.h"
#include "abi/slots.h"
#include "controller/delayed_cue.h"
#include "reliability_fixture.h"

namespace {

// Drives the plugin's exported functions with seeded random calls, standing in for a host, and
// compares what a frame returns with a small model of the expected state. HostRun sends key, door,
// beacon and notch calls between frames and notes the ones the model needs. Its frame() then calls
// Elapse, checks handles, panel and sound against those notes, and stores the outputs as the
// starting point for the next frame. Settings and run state are shared globals, so the fixture
// must restore them before a HostRun is built. The table of configurations at the end runs the
// same test under different settings and seeds.
struct RunConfig {
    const char* name;
    std::int32_t dir;
    std::int32_t doorlock;
    std::int32_t closetime;
    std::int32_t doorNum;
    const char* reopen;
    bool wild;  // clock jumps and backwards, odd speeds, Initialize mid-run
    std::uint32_t seed;
};

class HostRun {
public:
    // Only five settings are overridden; the rest keep what the fixture's SetUp restored. ReOpen
    // must be set before the key codes are looked up, or reopenKey_ would belong to the default
    // binding.
    explicit HostRun(const RunConfig& config) : config_(config), rng_(config.seed) {
        Settings& s = settings();
        s.DIR = config.dir;
        s.doorlock = config.doorlock;
        s.closetime = config.closetime;
        s.DoorNum = config.doorNum;
        s.ReOpen = config.reopen;
        left_ = keyCodeOf(s.DoorL);
        right_ = keyCodeOf(s.DoorR);
        close_ = keyCodeOf(s.DoorC);
        mode_ = keyCodeOf(s.DoorCar);
        reopenKey_ = keyCodeOf(s.ReOpen);
        // At load the doors do not count as shut: the first frame shuts them.
        prevShut_ = false;
        SetVehicleSpec(VehicleSpec{});
        initialize();
        time_ = config.wild ? 0 : static_cast<std::int32_t>(pick(0, 50000));
    }

    void run(int steps) {
        // Stops at the first failure, because a model that has diverged would go on failing in
        // later frames.
        for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) step();
        // About 55% of steps are frames, so 60000 steps give roughly 33000, well above the 20000
        // required here.
        EXPECT_GT(frames_, steps / 3);
        // The run must have gone through the door sequence, not stood still.
        EXPECT_GT(releases_, 10) << config_.name;
        EXPECT_GT(shuts_, 10) << config_.name;
        // Wild runs are left out because delayedCues_ is counted only in monotonic frames, which
        // they never have.
        if (!config_.wild) {
            EXPECT_GT(delayedCues_, 5) << config_.name;
        }
    }

private:
    // Both ends are included. The range is unsigned, so callers get negative values by casting
    // first and then subtracting: pick(0, 16) - 1 gives -1 to 15.
    std::uint32_t pick(std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Resets the model along with the plugin. prevShut_, switchKey_ and modeKey_ are deliberately
    // untouched: a key pressed before a mid-run Initialize must still sound in the next frame, and
    // doors open before it still produce a shut event once they show as shut.
    void initialize() {
        Initialize(static_cast<std::int32_t>(pick(0, 2)));
        prevMoving_ = false;  // moving is cleared without a cue
        expectedMode_ = 1;
        sideReleased_ = false;
        pendingDelayed_.reset();
    }

    void step() {
        const std::uint32_t r = pick(0, 99);
        if (r < 55) {
            frame();
        } else if (r < 72) {
            keyDown(standingKey());
        } else if (r < 77) {
            KeyUp(chance(0.7) ? reopenKey_ : static_cast<std::int32_t>(pick(0, 16)) - 1);
        } else if (r < 83) {
            // The host mostly follows the plugin's doors, with some lag and noise.
            if (chance(0.8) == prevShut_)
                DoorClose();
            else
                DoorOpen();
        } else if (r < 88) {
            beacon();
        } else if (r < 96) {
            // Reached by r from 88 to 95, so 8% of steps.
            notches();
        } else if (config_.wild && r == 99 && chance(0.02)) {
            initialize();
        } else {
            HornBlow(1);
            SetSignal(static_cast<std::int32_t>(pick(0, 6)));
            EXPECT_EQ(GetPluginVersion(), 0x00020000);
        }
    }

    std::int32_t standingKey() {
        // The close and re-open keys are listed twice, giving each two chances in seven.
        const std::int32_t keys[] = {left_, right_, close_, close_, mode_, reopenKey_, reopenKey_};
        if (chance(0.1)) return static_cast<std::int32_t>(pick(0, 17)) - 1;  // -1 to 16
        return keys[pick(0, 6)];
    }

    // A code of -1 matches no binding in the model, so it expects no cue. The mode changes only if
    // the last frame ended with no side released. Two mode presses between frames put the mode
    // back, yet modeKey_ stays set and one cue is still expected.
    void keyDown(std::int32_t key) {
        KeyDown(key);
        if (key != -1 && (key == close_ || key == left_ || key == right_)) switchKey_ = true;
        if (key != -1 && key == mode_ && !sideReleased_) {
            expectedMode_ = expectedMode_ == 1 ? 0 : 1;
            modeKey_ = true;
        }
    }

    void beacon() {
        BeaconData b{};
        switch (pick(0, 3)) {
            case 0:
                b.type = 86;
                b.value = static_cast<std::int32_t>(pick(0, 6));
                break;
            case 1:
                b.type = 87;
                b.value = static_cast<std::int32_t>(pick(0, 1200)) - 600;
                break;
            case 2:
                b.type = 88;
                b.value = static_cast<std::int32_t>(pick(0, 600));
                break;
            default:
                // Any type from 0 to 200 with any 32-bit value, so the three types above also get
                // values far outside their usual ranges now and then.
                b.type = static_cast<std::int32_t>(pick(0, 200));
                b.value = static_cast<std::int32_t>(rng_());
                break;
        }
        SetBeaconData(b);
    }

    void notches() {
        // Normally -2 to 8; in wild runs one value in ten is any 32-bit integer.
        const auto value = [&] {
            return config_.wild && chance(0.1) ? static_cast<std::int32_t>(rng_())
                                               : static_cast<std::int32_t>(pick(0, 10)) - 2;
        };
        switch (pick(0, 2)) {
            case 0:
                // Assigning inside the call keeps the model equal to what the plugin was sent.
                SetPower(power_ = value());
                break;
            case 1:
                SetBrake(brake_ = value());
                break;
            default:
                SetReverser(reverser_ = value());
                break;
        }
    }

    std::int32_t nextTime() {
        if (config_.wild && chance(0.01)) {
            // The second entry lies 3000 ms below the maximum, so ordinary steps averaging 85 ms
            // carry the clock over the 32-bit limit some 35 frames later.
            const std::int32_t jumps[] = {std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max() - 3000, -5000, 0,
                                          static_cast<std::int32_t>(rng_())};
            return jumps[pick(0, 4)];
        }
        // Tame runs step 0 to 250 ms, so two frames may share a time; wild runs step -40 to 210
        // ms.
        const auto dt = static_cast<std::int32_t>(pick(0, 250)) - (config_.wild ? 40 : 0);
        // Added as unsigned so that passing the limit wraps to negative times; signed overflow
        // would be undefined.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(time_) +
                                         static_cast<std::uint32_t>(dt));
    }

    float nextSpeed() {
        if (chance(0.002)) target_ = target_ == 0.0f ? static_cast<float>(pick(10, 90)) : 0.0f;
        const float stepSize = 0.5f + static_cast<float>(pick(0, 3)) * 0.5f;
        // Clamping to the target makes the speed land on it exactly, which the comparison with
        // 0.0f below depends on.
        if (speed_ < target_) speed_ = std::min(target_, speed_ + stepSize);
        if (speed_ > target_) speed_ = std::max(target_, speed_ - stepSize);
        if (speed_ == 0.0f && chance(0.01)) reversing_ = !reversing_;
        float reported = reversing_ ? -speed_ : speed_;
        if (config_.wild && chance(0.01)) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 5.0f,
                                 5.01f,
                                 -5.01f};
            // Only the reported value is replaced; speed_ carries on from its normal course in the
            // next frame.
            reported = odd[pick(0, 5)];
        }
        return reported;
    }

    void frame() {
        // Filled afresh so that a slot Elapse does not write holds neither last frame's value nor
        // one the checks expect.
        panel_.fill(kUntouched);
        sound_.fill(kUntouched);
        VehicleState state{};
        state.speed = nextSpeed();
        const std::int32_t before = time_;
        state.time = time_ = nextTime();
        const bool monotonic = !config_.wild && time_ >= before;
        const Handles h = Elapse(state, panel_.data(), sound_.data());
        ++frames_;

        // Handles.
        EXPECT_EQ(h.brake, brake_);
        EXPECT_EQ(h.reverser, reverser_);
        EXPECT_EQ(h.constantSpeed, 0);
        // The interlock follows the doors as the previous frame left them. With DIR nonzero, the
        // frame that shuts them still returns power 0, and the notch comes through one frame
        // later.
        EXPECT_EQ(h.power, config_.dir != 0 && !prevShut_ ? 0 : power_)
            << "shut at start " << prevShut_ << " at " << time_;

        // The shut flag and the released side agree; the cues and the
        // interlock below hold the flag to the doors' behaviour.
        const bool shut = panel_[20] == 1;
        const bool right = panel_[200] == 1;
        const bool left = panel_[201] == 1;
        EXPECT_FALSE(left && right);
        EXPECT_EQ(shut, !left && !right);
        EXPECT_EQ(panel_[204], expectedMode_);
        EXPECT_EQ(sound_[158], !shut && expectedMode_ == 0 ? 0 : -10000);
        EXPECT_EQ(sound_[159], !shut && expectedMode_ == 1 ? 0 : -10000);

        // Each cue reaches the host once, in the frame its event shows.
        const bool moving = panel_[238] == 1;
        const bool shutEvent = !prevShut_ && shut;
        EXPECT_EQ(sound_[154], shutEvent ? 1 : 2) << "at " << time_;
        EXPECT_EQ(sound_[155], prevShut_ && !shut ? 1 : 2) << "at " << time_;
        EXPECT_EQ(sound_[95], !prevMoving_ && moving ? 1 : 2);
        EXPECT_EQ(sound_[96], prevMoving_ && !moving ? 1 : 2);
        EXPECT_EQ(sound_[156], switchKey_ ? 1 : 2);
        EXPECT_EQ(sound_[157], modeKey_ ? 1 : 2);
        if (!config_.wild) {
            // Door cues belong to the side released at the end of the frame.
            if (sound_[150] == 1) {
                EXPECT_TRUE(left);
            }
            if (sound_[151] == 1) {
                EXPECT_TRUE(right);
            }
        }

        // The delayed cue: once, at the first frame after 13 to 32.8 s past
        // each shut, unless a newer shut replaced it.
        if (monotonic) {
            // The shut in the very first frame is the load-time one and starts no delayed cue. A
            // later shut replaces a pending cue, even one that would have fallen due in this same
            // frame.
            if (shutEvent && frames_ > 1) {
                EXPECT_EQ(sound_[160], 2);
                shutAt_ = time_;
                pendingDelayed_ = delayedCueDue(time_);
            } else if (pendingDelayed_ && time_ > *pendingDelayed_) {
                EXPECT_EQ(sound_[160], 1) << "due " << *pendingDelayed_ << " now " << time_;
                // As heard: more than 13 s after the shut, and no later than the
                // first frame past 32.8 s (this host steps at most 250 ms).
                EXPECT_GT(time_ - shutAt_, 13000);
                // The due time comes from the controller's own function, so these bounds on the
                // time since the shut check it independently.
                EXPECT_LE(time_ - shutAt_, 32800 + 250) << "shut at " << shutAt_;
                pendingDelayed_.reset();
                ++delayedCues_;
            } else {
                EXPECT_EQ(sound_[160], 2) << "at " << time_;
            }
        }

        // The model moves on only after all checks, since they compare this frame with the
        // previous one.
        releases_ += prevShut_ && !shut;
        shuts_ += shutEvent;
        prevShut_ = shut;
        prevMoving_ = moving;
        sideReleased_ = !shut;
        switchKey_ = false;
        modeKey_ = false;
    }

    static constexpr std::int32_t kUntouched = 0x5A5A5A5A;

    RunConfig config_;
    std::mt19937 rng_;
    // The checks read panel slot 238 and sound slot 160, so both sizes must stay above those.
    std::array<std::int32_t, slot::kMinPanelSize> panel_{};
    std::array<std::int32_t, slot::kMinSoundSize> sound_{};
    std::int32_t left_ = -1, right_ = -1, close_ = -1, mode_ = -1, reopenKey_ = -1;
    std::int32_t time_ = 0;
    float speed_ = 0.0f;
    float target_ = 0.0f;
    bool reversing_ = false;
    std::int32_t power_ = 0, brake_ = 0, reverser_ = 0;
    bool prevShut_ = false;
    bool prevMoving_ = false;
    // Equals !prevShut_ after a frame, but initialize() clears it alone, so the mode key works
    // again at once.
    bool sideReleased_ = false;
    bool switchKey_ = false;
    bool modeKey_ = false;
    std::int32_t expectedMode_ = 1;
    // Empty while no delayed cue is outstanding; shutAt_ has meaning only while this is set.
    std::optional<std::int32_t> pendingDelayed_;
    std::int32_t shutAt_ = 0;
    int frames_ = 0;
    int releases_ = 0;
    int shuts_ = 0;
    int delayedCues_ = 0;
};

// GoogleTest finds this through RunConfig's namespace; without it a failing parameter is printed
// as raw bytes.
void PrintTo(const RunConfig& config, std::ostream* os) { *os << config.name; }

class Invariants : public Reliability, public ::testing::WithParamInterface<RunConfig> {};

TEST_P(Invariants, HoldOverALongRandomRun) {
    HostRun run(GetParam());
    run.run(60000);
}

// Fixed seeds make a failing run repeatable. Binding re-open to "E" gives it the same key as
// close, and the last closetime is the 32-bit maximum, so adding it to any positive time
// overflows.
const RunConfig kRuns[] = {
    {"defaults", 1, 1, 5000, 3, "Z", false, 1},
    {"defaults_other_seed", 1, 1, 5000, 3, "Z", false, 20261218},
    {"reopen_no_doorlock", 1, 0, 4000, 4, "A1", false, 7},
    {"reopen_on_the_close_key", 1, 0, 3000, 2, "E", false, 8},
    {"no_interlock_instant_close", 0, 1, 0, 3, "A2", false, 99},
    {"negative_closetime_any_dir", -3, 0, -250, 6, "B1", false, 4242},
    {"wild_clock_and_speeds", 1, 1, 5000, 3, "A1", true, 5},
    {"wild_huge_closetime", 1, 0, 2147483647, 1, "A1", true, 6},
};

INSTANTIATE_TEST_SUITE_P(Runs, Invariants, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunConfig>& info) {
                             // GoogleTest requires these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
