#include <climits>

#include "controller_fixture.h"

using HostEvents = ControllerTest;

TEST_F(HostEvents, LoadTimeStateBeforeInitialize) {
    EXPECT_EQ(runState.doorCarMode, 0);
    EXPECT_EQ(runState.maxOpenDoors, 0);
    EXPECT_TRUE(runState.autoFirstOpen);
    EXPECT_FALSE(runState.doorsShut);
    // The one-shot cues rest at "leave alone" from the start.
    EXPECT_EQ(runState.cueShut, sound::kLeave);
    EXPECT_EQ(runState.cueDelayed, sound::kLeave);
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
    const std::int32_t due = runState.delayedCueTime;
    ASSERT_GT(due, 7200);  // a delayed cue is pending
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

TEST_F(HostEvents, VehicleSpecCopiesDoorlockOnlyWhenCalled) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    EXPECT_FALSE(runState.closeNeedsHostClosed);
    settings().doorlock = 7;
    EXPECT_FALSE(runState.closeNeedsHostClosed);
    SetVehicleSpec(VehicleSpec{});
    EXPECT_TRUE(runState.closeNeedsHostClosed);
}

TEST_F(HostEvents, NotchesAndDoorReportsAreOnlyRecorded) {
    SetPower(4);
    SetBrake(2);
    SetReverser(-1);
    EXPECT_EQ(runState.outHandles.power, 0);  // not before the next frame
    EXPECT_EQ(runState.powerNotch, 4);
    EXPECT_EQ(runState.brakeNotch, 2);
    EXPECT_EQ(runState.reverserPosition, -1);
    DoorClose();
    EXPECT_TRUE(runState.hostDoorsClosed);
    DoorOpen();
    EXPECT_FALSE(runState.hostDoorsClosed);
    EXPECT_EQ(runState.openSide, 0);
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

TEST_P(Beacons, SetLimitsAndChances) {
    const BeaconCase& c = GetParam();
    startRun();
    beacon(86, 1);  // an earlier, lower limit
    beacon(c.type, c.value);
    EXPECT_EQ(runState.maxOpenDoors, c.maxOpenDoors);
    EXPECT_EQ(runState.openChance, c.openChance);
    EXPECT_EQ(runState.closeChance, c.closeChance);
    EXPECT_EQ(runState.autoFirstOpen, c.autoFirstOpen);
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

TEST_F(HostEvents, InitializeDropsOpenChanceButKeepsCloseChance) {
    startRun();
    beacon(87, 200);
    beacon(88, 300);
    Initialize(0);
    EXPECT_EQ(runState.openChance, 0);
    EXPECT_EQ(runState.closeChance, 300);
}
