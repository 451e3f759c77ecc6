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

TEST_F(HostEvents, InitializeResetsPerRunFieldsAndKeepsTheRest) {
    RunState& s = runState;
    s.lastTime = 9;
    s.speed = 30.0f;
    s.moving = s.hasDeparted = s.hostDoorsClosed = s.doorsShut = s.reopenHeld = true;
    s.leftSwitch = 1;
    s.openSide = -1;
    s.indicatorSide = -1;
    s.closeDeadline = 4321;
    s.openDoors = 2;
    s.openChance = 300;
    s.closeChance = 200;
    s.autoFirstOpen = false;
    s.nextTrial = 77;
    s.delayedCueTime = 88;
    s.closeNeedsHostClosed = s.shutWhileHostOpen = true;
    s.cueStop = sound::kPlayOnce;
    s.brakeNotch = 3;
    settings().DoorNum = 6;

    Initialize(12345);

    EXPECT_EQ(s.lastTime, 0);
    EXPECT_EQ(s.speed, 0.0f);
    EXPECT_FALSE(s.moving);
    EXPECT_FALSE(s.hasDeparted);
    EXPECT_EQ(s.leftSwitch, 0);
    EXPECT_EQ(s.openSide, 0);
    EXPECT_EQ(s.doorCarMode, 1);
    EXPECT_EQ(s.indicatorSide, 0);
    EXPECT_EQ(s.openDoors, 0);
    EXPECT_EQ(s.maxOpenDoors, 6);
    EXPECT_EQ(s.openChance, 0);
    EXPECT_TRUE(s.autoFirstOpen);
    EXPECT_EQ(s.nextTrial, 0);
    EXPECT_EQ(s.delayedCueTime, 0);

    EXPECT_TRUE(s.hostDoorsClosed);
    EXPECT_TRUE(s.doorsShut);
    EXPECT_TRUE(s.reopenHeld);
    EXPECT_EQ(s.closeDeadline, 4321);
    EXPECT_EQ(s.closeChance, 200);
    EXPECT_TRUE(s.closeNeedsHostClosed);
    EXPECT_TRUE(s.shutWhileHostOpen);
    EXPECT_EQ(s.cueStop, sound::kPlayOnce);
    EXPECT_EQ(s.brakeNotch, 3);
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
