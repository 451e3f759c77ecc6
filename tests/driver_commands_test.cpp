#include "controller_fixture.h"

class DriverCommands : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        startRun(1000);
    }

    void releasedLeft() {
        releaseLeft(2000);
        ASSERT_EQ(panel[slot::kLeftReleased], 1);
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
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);
    EXPECT_EQ(sound[slot::kSwitch], sound::kPlayOnce);

    SetUp();
    frame(1500, 20.0f);
    KeyDown(7);
    KeyDown(9);
    next(20.0f);
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
    EXPECT_EQ(panel[slot::kRightSwitch], 0);
    EXPECT_EQ(sound[slot::kSwitch], sound::kPlayOnce);
}

TEST_F(DriverCommands, ReleaseRightAndNoSecondReleaseWhileReleased) {
    KeyDown(9);
    frame(2000);
    EXPECT_EQ(panel[slot::kRightSwitch], 1);
    EXPECT_EQ(panel[slot::kRightReleased], 1);
    EXPECT_EQ(panel[slot::kRightIndicator], 1);
    EXPECT_EQ(sound[slot::kOpenRight], sound::kPlayOnce);
    KeyDown(7);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
    EXPECT_EQ(panel[slot::kRightSwitch], 1);
    EXPECT_EQ(panel[slot::kLeftReleased], 0);
}

TEST_F(DriverCommands, CloseWaitsForTheHostsDoorReportWhenDoorlockIsSet) {
    releasedLeft();
    KeyDown(8);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);
    EXPECT_EQ(sound[slot::kSwitch], sound::kPlayOnce);
    DoorClose();
    KeyDown(8);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
}

TEST_F(DriverCommands, HostDoorReportSurvivesInitialize) {
    DoorClose();
    Initialize(0);
    frame(1500);
    releasedLeft();
    KeyDown(8);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
}

TEST_F(DriverCommands, CloseIsFreeWithoutDoorlock) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
}

TEST_F(DriverCommands, CloseWorksWhileMovingButNotDuringAClosing) {
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    frame(3000, 30.0f);
    KeyDown(8);
    next(30.0f);
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);

    SetUp();
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // the closing runs
    // No calls turn a switch on during a closing (turning one on ends it), so
    // the record is set as if one were: the close check must not touch it.
    runState.leftSwitch = 1;
    KeyDown(8);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);
    EXPECT_EQ(sound[slot::kSwitch], sound::kPlayOnce);
}

TEST_F(DriverCommands, ModeTogglesOnlyWhileShut) {
    EXPECT_EQ(panel[slot::kDoorCarMode], 1);
    KeyDown(10);
    next();
    EXPECT_EQ(panel[slot::kDoorCarMode], 0);
    EXPECT_EQ(sound[slot::kModeSwitch], sound::kPlayOnce);
    KeyDown(10);
    next();
    EXPECT_EQ(panel[slot::kDoorCarMode], 1);
    frame(1500);
    releasedLeft();
    KeyDown(10);
    next();
    EXPECT_EQ(panel[slot::kDoorCarMode], 1);
    EXPECT_EQ(sound[slot::kModeSwitch], sound::kLeave);
}

TEST_F(DriverCommands, ReOpenDuringAClosing) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});
    releasedLeft();
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // closing until 8000

    KeyDown(1);
    frame(3500);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kStop);
    EXPECT_EQ(sound[slot::kCloseRight], sound::kStop);
    frame(9000);  // held: still released long after the old deadline
    EXPECT_EQ(panel[slot::kLeftReleased], 1);
    EXPECT_EQ(panel[slot::kDoorsShut], 0);

    // Let go, a full closing starts: the re-opened door is there to close.
    KeyUp(1);
    frame(9500);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    expectShutAt(14500);
}

TEST_F(DriverCommands, ReOpenWithoutAClosingDoesNothing) {
    settings().ReOpen = "A1";
    releasedLeft();
    KeyDown(1);
    next();
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    // Nothing holds the doors: the close starts a closing of the one door open.
    DoorClose();
    KeyDown(8);
    next();
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(panel[slot::kDoorsShut], 0);

    // Only the re-open key coming up lets go of a hold.
    KeyDown(1);
    KeyUp(2);
    next();
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);  // held, so heard
    KeyUp(1);
    next();
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // let go: closing again
}

TEST_F(DriverCommands, UnboundNamesMatchNoKeyAtAll) {
    // The default ReOpen "Z" names no key; neither code -1 nor any other reaches it.
    releasedLeft();
    DoorClose();
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    for (std::int32_t code : {-1, 16, -2147483647 - 1, 2147483647}) KeyDown(code);
    next();
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kLeave);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kLeave);
    expectShutAt(8000);  // neither cancelled nor held

    // A hold made while the key was bound outlasts the rebinding to "Z":
    // code -1 coming up is not that key.
    SetUp();
    settings().ReOpen = "A1";
    releasedLeft();
    DoorClose();
    KeyDown(8);
    frame(3000);
    KeyDown(1);
    settings().ReOpen = "Z";
    KeyUp(-1);
    next();
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kPlayOnce);  // still held, so heard

    SetUp();
    settings().DoorL = "";
    KeyDown(-1);
    KeyDown(7);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
    EXPECT_EQ(sound[slot::kSwitch], sound::kLeave);
}

TEST_F(DriverCommands, OneKeyBoundToSeveralCommandsRunsThemInOrder) {
    settings().DoorC = "D";  // close and release left on one key
    KeyDown(7);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);  // the close check found the doors shut
    EXPECT_EQ(sound[slot::kSwitch], sound::kPlayOnce);

    SetUp();
    settings().DoorR = "D";  // both release keys on one key: the left wins
    KeyDown(7);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);
    EXPECT_EQ(panel[slot::kRightSwitch], 0);
}

TEST_F(DriverCommands, BindingsAreResolvedAtEachPress) {
    settings().DoorL = "S";
    KeyDown(7);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 0);
    KeyDown(0);
    next();
    EXPECT_EQ(panel[slot::kLeftSwitch], 1);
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
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // closing until 7000
    frame(3016);
    KeyDown(1);
    KeyUp(1);
    frame(3032);
    EXPECT_EQ(sound[slot::kOpenLeft], sound::kStop);
    EXPECT_EQ(sound[slot::kOpenRight], sound::kStop);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);
    EXPECT_EQ(panel[slot::kLeftReleased], 1);
    expectShutAt(7032);  // the full closing time from this frame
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
    KeyUp(1);
    frame(3032);
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // the old closing was cancelled
    expectShutAt(3032 + 5000);
}

// A re-open key that is already down when the closing starts does nothing:
// only a press during the closing counts, so the closing runs to its end.
TEST_F(DriverCommands, ReOpenKeyAlreadyDownWhenAClosingStartsIsIgnored) {
    settings().ReOpen = "A1";
    settings().doorlock = 0;
    SetVehicleSpec(VehicleSpec{});  // the close lock follows doorlock from here
    releasedLeft();
    KeyDown(1);  // no closing yet: nothing
    KeyDown(8);
    frame(3000);
    ASSERT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // nothing holds the doors
    expectShutAt(8000);
    KeyUp(1);
    releaseLeft(9000);
    KeyDown(8);
    next();
    EXPECT_EQ(sound[slot::kCloseLeft], sound::kPlayOnce);  // nor after the key came up
}
