#include <climits>

#include "controller/delayed_cue.h"
#include "controller_fixture.h"

using HostEvents = ControllerTest;

// The record at load, as the frames of a host that sends no Initialize show it.
TEST_F(HostEvents, LoadTimeStateBeforeInitialize) {
    // The one-shot cues rest at "leave alone" from the start. The shut cue's
    // resting value is overwritten by the first frame's shut, so only the
    // record shows it.
    EXPECT_EQ(runState.cueShut, sound::kLeave);
    // Door-car mode 0, and the doors not shut before the first frame, which
    // therefore cues the shut.
    frame(0);
    EXPECT_EQ(panel[slot::kDoorCarMode], 0);
    EXPECT_EQ(sound[slot::kShut], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kDelayed], sound::kLeave);
    // A release opens its first door at once.
    key("D");
    next();
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);

    // But the limit lets no trial open one, even with every chance taken.
    SetUp();
    frame(0);
    beacon(beacon::kOpenChance, 500);  // positive: no first door
    beacon(beacon::kCloseChance, 500);
    seedSoNextDrawsAre({below100});
    key("D");
    next();  // the first trial runs in the release frame
    EXPECT_EQ(panel[slot::kLeftReleased], 1);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
}

// Initialize as the next frames show it: a fresh run on the same handles.
TEST_F(HostEvents, InitializeStartsAFreshRunOnTheSameHandles) {
    startRun(1000);
    DoorClose();
    key("G");  // door-car mode 1 -> 0, while shut
    frame(1100);
    ASSERT_EQ(panel[slot::kDoorCarMode], 0);
    key("D");
    frame(2000);  // released left, mode 0
    ASSERT_EQ(panel[slot::kLeftReleased], 1);
    ASSERT_EQ(sound[slot::kReleasedMode0], sound::kLoop);
    key("E");
    frame(2100);  // closing: shut after closetime
    frame(7200);
    ASSERT_EQ(sound[slot::kShut], sound::kPlayOnce);
    // A delayed cue is pending. Only its firing would show that, and this
    // test must see it dropped, so the record tells.
    const std::int32_t due = delayedCueDue(7200);
    ASSERT_EQ(runState.delayedCueTime, due);
    key("F");
    frame(8000);  // released right again
    ASSERT_EQ(panel[slot::kRightReleased], 1);
    SetBrake(3);
    SetPower(2);
    SetReverser(1);

    Initialize(0);

    // The switches are off and the released side gone: the doors count as
    // shut at once, without a closing, so no delayed cue is scheduled and the
    // pending one is dropped.
    Handles h = frame(8100);
    EXPECT_EQ(panel[slot::kRightReleased], 0);
    EXPECT_EQ(panel[slot::kRightSwitch], 0);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
    EXPECT_EQ(sound[slot::kShut], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kReleasedMode0], sound::kStop);
    EXPECT_EQ(sound[slot::kReleasedMode1], sound::kStop);
    // Door-car mode starts at 1 in every run.
    EXPECT_EQ(panel[slot::kDoorCarMode], 1);
    // The notches carry over; power waits a frame for the doors to count as
    // shut at its start.
    EXPECT_EQ(h.brake, 3);
    EXPECT_EQ(h.reverser, 1);
    EXPECT_EQ(h.power, 0);
    h = frame(8200);
    EXPECT_EQ(h.power, 2);
    for (std::int32_t t = 8300; t <= due + 40000; t += 500) {
        frame(t);
        ASSERT_EQ(sound[slot::kDelayed], sound::kLeave) << "at " << t;
    }
}

TEST_F(HostEvents, InitializeWhileMovingDepartsAgain) {
    startRun(1000);
    frame(2000, 40.0f);
    ASSERT_EQ(sound[slot::kDepart], sound::kPlayOnce);
    frame(2100, 40.0f);
    ASSERT_EQ(sound[slot::kDepart], sound::kLeave);
    Initialize(0);
    // The run starts standing: the first frame sees the train move off.
    frame(2200, 40.0f);
    EXPECT_EQ(sound[slot::kDepart], sound::kPlayOnce);
    EXPECT_EQ(panel[slot::kMoving], 1);
}

// Seen at the close key, with the host's doors never reported closed.
TEST_F(HostEvents, VehicleSpecCopiesDoorlockOnlyWhenCalled) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    settings().doorlock = 7;
    Initialize(0);
    frame(1000);
    releaseLeft(2000);
    key("E");
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);  // closes: the 7 is not copied yet
    frame(8000);
    ASSERT_EQ(panel[slot::kDoorsShut], 1);

    SetVehicleSpec(VehicleSpec{});
    releaseLeft(9000);
    key("E");
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);  // now it waits for the report
}

TEST_F(HostEvents, NotchesAndDoorReportsAreOnlyRecorded) {
    startRun(1000);
    SetPower(4);
    SetBrake(2);
    SetReverser(-1);
    const Handles h = next();
    EXPECT_EQ(h.power, 4);
    EXPECT_EQ(h.brake, 2);
    EXPECT_EQ(h.reverser, -1);
    // The host's door reports move none of the plugin's doors; after a
    // departure they show in the warning for shut doors the host has open.
    frame(2000, 40.0f);
    frame(3000, 0.0f);
    DoorClose();
    next();
    EXPECT_EQ(panel[slot::kShutWhileHostOpen], 0);
    DoorOpen();
    next();
    EXPECT_EQ(panel[slot::kShutWhileHostOpen], 1);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
    EXPECT_EQ(panel[slot::kLeftReleased], 0);
    EXPECT_EQ(panel[slot::kRightReleased], 0);
}

struct BeaconCase {
    std::int32_t type;
    std::int32_t value;
    std::int32_t maxOpenDoors;
    std::int32_t openChance;
    std::int32_t closeChance;
    bool autoFirstOpen;
};

void PrintTo(const BeaconCase& c, std::ostream* os) {
    *os << "type " << c.type << " value " << c.value;
}

class Beacons : public ControllerTest, public ::testing::WithParamInterface<BeaconCase> {};

// Whether the first door opens shows at the release. The limit and the
// chances show only through the random trials of later frames, which the
// trial tests drive, so for the whole range of values the table reads them
// from the record.
TEST_P(Beacons, SetLimitsAndChances) {
    const BeaconCase& c = GetParam();
    startRun();     // the next trial after 5000
    beacon(86, 1);  // an earlier, lower limit
    beacon(c.type, c.value);
    EXPECT_EQ(runState.maxOpenDoors, c.maxOpenDoors);
    EXPECT_EQ(runState.openChance, c.openChance);
    EXPECT_EQ(runState.closeChance, c.closeChance);
    releaseLeft(2000);
    EXPECT_EQ(sound[slot::kOpenLeft], c.autoFirstOpen ? sound::kPlayOnce : sound::kLeave);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Beacons,
    ::testing::Values(BeaconCase{86, 2, 2, 0, 0, true},  // DoorNum is 3
                      BeaconCase{86, 10, 3, 0, 0, true}, BeaconCase{86, -4, -4, 0, 0, true},
                      BeaconCase{87, -120, 1, 120, 0, true}, BeaconCase{87, 120, 1, 120, 0, false},
                      BeaconCase{87, 0, 1, 0, 0, true}, BeaconCase{87, 900, 1, 500, 0, false},
                      BeaconCase{87, INT_MIN, 1, INT_MIN, 0, true},
                      BeaconCase{88, -300, 1, 0, 300, true}, BeaconCase{88, 501, 1, 0, 500, true},
                      BeaconCase{88, INT_MIN, 1, 0, INT_MIN, true},
                      BeaconCase{85, 400, 1, 0, 0, true}, BeaconCase{89, -5, 1, 0, 0, true}));

TEST_F(HostEvents, InitializeNeverReseedsTheDraws) {
    EXPECT_EQ(drawGenerator(), std::minstd_rand{});  // seed 1, as at load
    draw();
    const std::minstd_rand advanced = drawGenerator();
    Initialize(0);
    SetVehicleSpec(VehicleSpec{});
    EXPECT_EQ(drawGenerator(), advanced);
}

// Seen in the trials, which move doors only while both chances are set.
TEST_F(HostEvents, InitializeDropsOpenChanceButKeepsCloseChance) {
    startRun();
    beacon(beacon::kOpenChance, 200);
    beacon(beacon::kCloseChance, 300);
    Initialize(0);
    frame(1100);        // the next trial after 5000
    releaseLeft(2000);  // with its first door, which Initialize brings back
    seedSoNextDrawsAre({below100, below100});
    frame(5001);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    beacon(beacon::kOpenChance, -200);  // with the close chance kept, trials run again
    seedSoNextDrawsAre({below100});
    frame(10002);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);
}
