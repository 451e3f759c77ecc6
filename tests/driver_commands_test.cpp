#include "controller_fixture.h"

class DriverCommands : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        startRun(1000);
    }

    void releasedLeft() {
        releaseLeft(2000);
        ASSERT_EQ(runState.openSide, -1);
    }
};

TEST_F(DriverCommands, KeyTable) {
    const char* names[] = {"S", "A1", "A2", "B1", "B2", "C1", "C2", "D",
                           "E", "F",  "G",  "H",  "I",  "J",  "K",  "L"};
    for (std::int32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(keyCodeOf(names[code]), code) << names[code];
        EXPECT_STREQ(keyNameOf(code), names[code]);
    }
    for (const char* other : {"d", "D ", " D", "", "Z", "A3", "C0", "a1", "M", "SS", "A", "1"}) {
        EXPECT_EQ(keyCodeOf(other), -1) << '"' << other << '"';
    }
    EXPECT_EQ(keyNameOf(-1), nullptr);
    EXPECT_EQ(keyNameOf(16), nullptr);
}

TEST_F(DriverCommands, ReleaseOnlyAtRestButTheClickAlways) {
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 1);
    EXPECT_EQ(runState.cueSwitch, 1);

    SetUp();
    frame(1500, 20.0f);
    KeyDown(7);
    KeyDown(9);
    EXPECT_EQ(runState.leftSwitch, 0);
    EXPECT_EQ(runState.rightSwitch, 0);
    EXPECT_EQ(runState.cueSwitch, 1);
}

TEST_F(DriverCommands, ReleaseRightAndNoSecondReleaseWhileReleased) {
    KeyDown(9);
    EXPECT_EQ(runState.rightSwitch, 1);
    frame(2000);
    EXPECT_EQ(panel[200], 1);
    EXPECT_EQ(panel[202], 1);
    EXPECT_EQ(sound[151], 1);
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 0);
    EXPECT_EQ(runState.rightSwitch, 1);
}

TEST_F(DriverCommands, CloseWaitsForTheHostsDoorReportWhenDoorlockIsSet) {
    releasedLeft();
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 1);
    EXPECT_EQ(runState.cueSwitch, 1);
    DoorClose();
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 0);
}

TEST_F(DriverCommands, HostDoorReportSurvivesInitialize) {
    DoorClose();
    Initialize(0);
    frame(1500);
    releasedLeft();
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 0);
}

TEST_F(DriverCommands, CloseIsFreeWithoutDoorlock) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 0);
}

TEST_F(DriverCommands, CloseWorksWhileMovingButNotDuringAClosing) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    frame(3000, 30.0f);
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 0);

    SetUp();
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    frame(3000);
    ASSERT_NE(runState.closeDeadline, 0);
    runState.cueSwitch = 2;
    runState.leftSwitch = 1;  // as if a switch were still on: the close check must not touch it
    KeyDown(8);
    EXPECT_EQ(runState.leftSwitch, 1);
    EXPECT_EQ(runState.cueSwitch, 1);
}

TEST_F(DriverCommands, ModeTogglesOnlyWhileShut) {
    EXPECT_EQ(runState.doorCarMode, 1);
    KeyDown(10);
    EXPECT_EQ(runState.doorCarMode, 0);
    EXPECT_EQ(runState.cueModeSwitch, 1);
    KeyDown(10);
    EXPECT_EQ(runState.doorCarMode, 1);
    frame(1500);
    releasedLeft();
    KeyDown(10);
    EXPECT_EQ(runState.doorCarMode, 1);
    EXPECT_EQ(runState.cueModeSwitch, 2);
}

TEST_F(DriverCommands, ReOpenDuringAClosing) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(runState.closeDeadline, 8000);
    ASSERT_EQ(runState.openDoors, 0);

    KeyDown(1);
    EXPECT_EQ(runState.openDoors, 1);
    EXPECT_EQ(runState.closeDeadline, 0);
    EXPECT_TRUE(runState.reopenHeld);
    frame(3500);
    EXPECT_EQ(sound[150], 1);
    EXPECT_EQ(sound[152], -10000);
    EXPECT_EQ(sound[153], -10000);
    frame(9000);  // held: still released long after the old deadline
    EXPECT_EQ(panel[201], 1);
    EXPECT_EQ(panel[20], 0);

    KeyUp(1);
    EXPECT_FALSE(runState.reopenHeld);
    frame(9500);
    EXPECT_EQ(runState.closeDeadline, 14500);
    EXPECT_EQ(sound[152], 1);
    frame(14500);
    EXPECT_EQ(sound[154], 1);
}

TEST_F(DriverCommands, ReOpenWithoutAClosingDoesNothing) {
    settings().ReOpen = "A1";
    releasedLeft();
    KeyDown(1);
    EXPECT_FALSE(runState.reopenHeld);
    EXPECT_EQ(runState.openDoors, 1);
    runState.reopenHeld = true;
    KeyUp(1);
    EXPECT_FALSE(runState.reopenHeld);
    runState.reopenHeld = true;
    KeyUp(2);
    EXPECT_TRUE(runState.reopenHeld);
}

TEST_F(DriverCommands, UnboundNamesMatchNoKeyAtAll) {
    // The default ReOpen "Z" names no key; neither code -1 nor any other reaches it.
    releasedLeft();
    DoorClose();
    KeyDown(8);
    frame(3000);
    ASSERT_NE(runState.closeDeadline, 0);
    for (std::int32_t code : {-1, 16, -2147483647 - 1, 2147483647}) KeyDown(code);
    EXPECT_NE(runState.closeDeadline, 0);
    EXPECT_FALSE(runState.reopenHeld);
    runState.reopenHeld = true;
    KeyUp(-1);
    EXPECT_TRUE(runState.reopenHeld);

    SetUp();
    settings().DoorL = "";
    KeyDown(-1);
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 0);
    EXPECT_EQ(runState.cueSwitch, 2);
}

TEST_F(DriverCommands, OneKeyBoundToSeveralCommandsRunsThemInOrder) {
    settings().DoorC = "D";  // close and release left on one key
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 1);  // the close check found the doors shut
    EXPECT_EQ(runState.cueSwitch, 1);

    SetUp();
    settings().DoorR = "D";  // both release keys on one key: the left wins
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 1);
    EXPECT_EQ(runState.rightSwitch, 0);
}

TEST_F(DriverCommands, BindingsAreResolvedAtEachPress) {
    settings().DoorL = "S";
    KeyDown(7);
    EXPECT_EQ(runState.leftSwitch, 0);
    KeyDown(0);
    EXPECT_EQ(runState.leftSwitch, 1);
}

// The re-open acts on the key going down during a closing. A tap that comes
// and goes between two frames cancels the closing and lets go of it at once,
// so the next frame starts a new closing, and that closing stops the opening
// cue the re-open had just set: the closing restarts unheard.
TEST_F(DriverCommands, ReOpenTapShorterThanAFrameRestartsTheClosingWithoutTheOpeningSound) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});  // the close lock follows doorlock from here
    settings().closetime = 4000;
    releasedLeft();
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(runState.closeDeadline, 7000);
    frame(3016);
    KeyDown(1);
    KeyUp(1);
    frame(3032);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kStop);
    EXPECT_EQ(sound[slot::kOpenRight], sound::kStop);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(runState.closeDeadline, 7032);  // the full closing time from this frame
    EXPECT_EQ(panel[slot::kLeftReleased], 1);
    frame(7016);
    EXPECT_EQ(panel[slot::kDoorsShut], 0);
    frame(7032);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
    EXPECT_EQ(sound[slot::kShut], sound::kPlayOnce);
}

// Held for one frame or more, the same press is heard and holds the doors.
TEST_F(DriverCommands, ReOpenHeldOverAFrameIsHeardAndHoldsTheDoors) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});  // the close lock follows doorlock from here
    releasedLeft();
    KeyDown(8);
    frame(3000);
    KeyDown(1);
    frame(3016);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kStop);
    EXPECT_EQ(runState.closeDeadline, 0);
    KeyUp(1);
    frame(3032);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(runState.closeDeadline, 3032 + 5000);
}

// A re-open key that is already down when the closing starts does nothing:
// only a press during the closing counts, so the closing runs to its end.
TEST_F(DriverCommands, ReOpenKeyAlreadyDownWhenAClosingStartsIsIgnored) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});  // the close lock follows doorlock from here
    releasedLeft();
    KeyDown(1);  // no closing yet: nothing
    EXPECT_FALSE(runState.reopenHeld);
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(runState.closeDeadline, 8000);
    frame(8000);
    EXPECT_EQ(panel[slot::kDoorsShut], 1);
    EXPECT_EQ(sound[slot::kShut], sound::kPlayOnce);
    KeyUp(1);
    EXPECT_FALSE(runState.reopenHeld);
}
