// The built DLL driven through a short stop, frame by frame, as the host
// drives it.
#include <gtest/gtest.h>

#include "tests/windows/host_site.h"

namespace {

TEST(Host, ShortStopThroughElapse) {
    LoadedDll loaded;
    PluginHost& plugin = loaded.plugin;
    ASSERT_TRUE(plugin.loaded());
    plugin.startRun();
    plugin.SetPower(3);
    plugin.SetBrake(0);
    plugin.SetReverser(1);

    // Arriving: the first frame finds the doors shut (power still cut for
    // it), the next one passes power.
    auto f = plugin.elapse(40.0f, 1000);
    EXPECT_EQ(f.sound[95], kPlayOnce);
    EXPECT_EQ(f.sound[154], kPlayOnce);
    EXPECT_EQ(f.panel[20], 1);
    EXPECT_EQ(f.panel[238], 1);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(f.handles.reverser, 1);
    EXPECT_EQ(plugin.elapse(40.0f, 2000).handles.power, 3);
    f = plugin.elapse(3.0f, 3000);
    EXPECT_EQ(f.sound[96], kPlayOnce);
    EXPECT_EQ(f.panel[238], 0);

    // Release left: the release cue, the first door and the released sound
    // of door-car mode 1; the next frame cuts power.
    plugin.KeyDown(kKeyD);
    f = plugin.elapse(0.0f, 4000);
    EXPECT_EQ(f.sound[156], kPlayOnce);
    EXPECT_EQ(f.sound[155], kPlayOnce);
    EXPECT_EQ(f.sound[150], kPlayOnce);
    EXPECT_EQ(f.sound[158], kStop);
    EXPECT_EQ(f.sound[159], kLoop);
    EXPECT_EQ(f.panel[20], 0);
    EXPECT_EQ(f.panel[201], 1);
    EXPECT_EQ(f.panel[203], 1);
    EXPECT_EQ(f.panel[205], 1);
    EXPECT_EQ(f.handles.power, 3);
    f = plugin.elapse(0.0f, 5000);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(f.sound[155], kLeave);

    // The close key waits for the host's report that its doors are closed.
    plugin.KeyDown(kKeyE);
    f = plugin.elapse(0.0f, 6000);
    EXPECT_EQ(f.panel[205], 1);
    EXPECT_EQ(f.sound[152], kLeave);
    plugin.DoorClose();
    plugin.KeyDown(kKeyE);
    f = plugin.elapse(0.0f, 7000);
    EXPECT_EQ(f.sound[152], kPlayOnce);
    EXPECT_EQ(f.sound[150], kStop);
    EXPECT_EQ(f.sound[151], kStop);
    EXPECT_EQ(f.panel[205], 0);
    EXPECT_EQ(f.panel[201], 1);

    // Shut closetime (5000 ms) later; power again from the next frame.
    f = plugin.elapse(0.0f, 11999);
    EXPECT_EQ(f.panel[20], 0);
    EXPECT_EQ(f.handles.power, 0);
    f = plugin.elapse(0.0f, 12000);
    EXPECT_EQ(f.sound[154], kPlayOnce);
    EXPECT_EQ(f.sound[159], kStop);
    EXPECT_EQ(f.panel[20], 1);
    EXPECT_EQ(f.panel[201], 0);
    EXPECT_EQ(f.panel[203], 0);
    EXPECT_EQ(f.handles.power, 0);
    EXPECT_EQ(plugin.elapse(0.0f, 13000).handles.power, 3);

    // The delayed cue: 13 s after a shut at a whole second.
    EXPECT_EQ(plugin.elapse(0.0f, 25000).sound[160], kLeave);
    EXPECT_EQ(plugin.elapse(0.0f, 25001).sound[160], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 26000).sound[160], kLeave);

    f = plugin.elapse(20.0f, 27000);
    EXPECT_EQ(f.sound[95], kPlayOnce);
    EXPECT_EQ(f.handles.power, 3);
    // Slots the plugin does not own stay as the host left them.
    EXPECT_EQ(f.panel[0], PluginHost::kUntouched);
    EXPECT_EQ(f.sound[0], PluginHost::kUntouched);
}

}  // namespace
