/*
 * Checks that calls meant to have no effect leave the controller's state and the settings as they
 * were, by a copy taken before and compared after, and that the version does not depend on earlier
 * calls.
 */
#include <cstring>

#include "controller_fixture.h"

namespace {

struct Snapshot {
    unsigned char bytes[sizeof(RunState)];
    Settings settingsCopy{settings()};

    Snapshot() { std::memcpy(bytes, &runState, sizeof bytes); }

    // The run state is compared as raw bytes, so a new field is covered at once; settings are
    // listed one by one, so a new one must be added here.
    bool same() const {
        const Settings& now = settings();
        return std::memcmp(bytes, &runState, sizeof bytes) == 0 &&
               now.closetime == settingsCopy.closetime && now.doorlock == settingsCopy.doorlock &&
               now.DoorNum == settingsCopy.DoorNum && now.DIR == settingsCopy.DIR &&
               now.DoorR == settingsCopy.DoorR && now.DoorC == settingsCopy.DoorC &&
               now.DoorL == settingsCopy.DoorL && now.DoorCar == settingsCopy.DoorCar &&
               now.ReOpen == settingsCopy.ReOpen && now.defaultPath == settingsCopy.defaultPath &&
               now.lastPath == settingsCopy.lastPath;
    }
};

}  // namespace

using Boundary = ControllerTest;

TEST_F(Boundary, VersionIsTheSameWhateverCameBefore) {
    EXPECT_EQ(GetPluginVersion(), 131072);
    startRun();
    releaseLeft(2000);
    EXPECT_EQ(GetPluginVersion(), 0x00020000);
}

TEST_F(Boundary, IgnoredCallsChangeNothing) {
    startRun();
    releaseLeft(2000);
    // Taken in mid-run, after a left release, so that a reset to the starting state would show.
    const Snapshot before;
    Load();
    HornBlow(1);
    SetSignal(3);
    Dispose();
    EXPECT_TRUE(before.same());
}
