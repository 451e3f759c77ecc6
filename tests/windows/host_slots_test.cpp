// The DLL reads [Panel] and [Sound] through the KERNEL32 profile functions,
// from the file beside it and from ./ATS.ini, and writes only the slots they
// give.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "tests/windows/host_site.h"

namespace {

// Each array's slots that a frame changed.
std::set<int> written(const std::array<std::int32_t, slot::kArraySize>& array) {
    std::set<int> out;
    for (int i = 0; i < slot::kArraySize; ++i) {
        if (array[i] != PluginHost::kUntouched) out.insert(i);
    }
    return out;
}

TEST(HostSlots, EveryLampAndSoundMovedAndOneOff) {
    const Site site;
    // Lamps to 100-110 with the moving lamp off, sounds to 1-13 with the
    // delayed cue off; ./ATS.ini moves the doors-shut lamp, the file beside
    // the DLL moves it again, so the DLL's file wins key by key.
    writeFile((site.host / "ATS.ini").string(),
              "[Panel]\r\nDoorsShut=120\r\nLeftReleased=121\r\n[Sound]\r\nDepart=14\r\n");
    writeFile((site.folder("plugin") / "doorctl.ini").string(),
              "[panel]\r\nDoorsShut = 108\r\nRightReleased=100\r\nRightIndicator=102\r\n"
              "LeftIndicator=103\r\nDoorCarMode=104\r\nLeftSwitch=105\r\nRightSwitch=106\r\n"
              "HostOpenBlink=107\r\nShutWhileHostOpen=110\r\nMoving=-1\r\n"
              "[Sound]\r\nStop=2\r\nOpenLeft=3\r\nOpenRight=4\r\nCloseLeft=5\r\nCloseRight=6\r\n"
              "Shut=7\r\nRelease=8\r\nSwitch=\"9\"\r\nModeSwitch=10\r\nReleasedMode0=11\r\n"
              "ReleasedMode1=12\r\nDelayed=-1\r\n");
    const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded()) << plugin.error();

    plugin.startRun();
    plugin.elapse(0.0f, 1000);
    plugin.KeyDown(kKeyD);
    const auto released = plugin.elapse(0.0f, 2000);
    EXPECT_EQ(written(released.panel),
              (std::set<int>{100, 102, 103, 104, 105, 106, 107, 108, 110, 121}));
    EXPECT_EQ(written(released.sound), (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}));
    EXPECT_EQ(released.panel[121], 1);        // left released, as ./ATS.ini moved it
    EXPECT_EQ(released.panel[108], 0);        // doors shut, as the DLL's file moved it
    EXPECT_EQ(released.panel[105], 1);        // the left release switch
    EXPECT_EQ(released.sound[8], kPlayOnce);  // the release cue
    EXPECT_EQ(released.sound[9], kPlayOnce);  // the switch click, from a quoted value
}

// A file the DLL creates stays the seven keys, whatever ./ATS.ini moves.
TEST(HostSlots, ACreatedFileHoldsNoSlotKey) {
    const Site site;
    writeFile((site.host / "ATS.ini").string(), "[Panel]\r\nDoorsShut=120\r\n");
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded()) << plugin.error();
    EXPECT_EQ(readSettings(site.root.path() / "plugin" / "doorctl.ini"), savedFile("5000", "D"));
    plugin.startRun();
    const auto frame = plugin.elapse(0.0f, 1000);
    EXPECT_EQ(frame.panel[120], 1);
    EXPECT_EQ(frame.panel[slot::kDoorsShut], PluginHost::kUntouched);
}

// Through KERNEL32 as natively: a slot past the least arrays stays home
// unless [Panel] or [Sound] declares larger ones, each section for its own
// array, and a declaration in ./ATS.ini counts under the DLL's file.
TEST(HostSlots, SlotsPastTheLeastArraysOnlyWhenDeclared) {
    const struct {
        const char* name;
        const char* hostFile;  // ./ATS.ini
        const char* ownFile;   // beside the DLL
        int doorsShutAt, delayedAt;
    } cases[] = {
        {"undeclared", "", "[Panel]\r\nDoorsShut=239\r\n[Sound]\r\nDelayed=161\r\n",
         slot::kDoorsShut, slot::kDelayed},
        {"declared", "", "[Panel]\r\nslots=240\r\nDoorsShut=239\r\n[Sound]\r\nDelayed=161\r\n", 239,
         slot::kDelayed},
        {"declared in ./ATS.ini", "[Sound]\r\nSlots=256\r\n[Panel]\r\nSlots=239\r\n",
         "[Panel]\r\nDoorsShut=255\r\n[Sound]\r\nDelayed=255\r\n", slot::kDoorsShut, 255},
    };
    for (const auto& c : cases) {
        const Site site;
        writeFile((site.host / "ATS.ini").string(), c.hostFile);
        writeFile((site.folder("plugin") / "doorctl.ini").string(), c.ownFile);
        const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
        const CurrentDir cwd(site.host);
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded()) << plugin.error();
        plugin.startRun();
        plugin.elapse(0.0f, 1000);
        plugin.KeyDown(kKeyD);
        plugin.elapse(0.0f, 2000);
        // Shut after the closing time, and the delayed cue's time on.
        plugin.DoorClose();
        plugin.KeyDown(kKeyE);
        std::set<int> panel, sound;
        for (std::int32_t t = 2100; t < 30000; t += 100) {
            const auto frame = plugin.elapse(0.0f, t);
            panel.merge(written(frame.panel));
            sound.merge(written(frame.sound));
        }
        EXPECT_EQ(panel.count(c.doorsShutAt), 1u) << c.name;
        EXPECT_EQ(sound.count(c.delayedAt), 1u) << c.name;
        for (const int past : {239, 255}) {
            if (past != c.doorsShutAt) {
                EXPECT_EQ(panel.count(past), 0u) << c.name << " " << past;
            }
        }
        for (const int past : {161, 255}) {
            if (past != c.delayedAt) {
                EXPECT_EQ(sound.count(past), 0u) << c.name << " " << past;
            }
        }
    }
}

}  // namespace
