// The built DLL's settings files as the host meets them: loaded by the
// Windows loader from another current directory, the file beside the DLL
// written and read by the real KERNEL32 profile functions, ./ATS.ini read,
// and the settings step run only when the library is loaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/windows/host_site.h"

namespace {

TEST(Host, FreshFolderGetsEverySavedKeyBesideTheDll) {
    LoadedDll loaded;
    const Site& site = loaded.site;
    PluginHost& plugin = loaded.plugin;
    ASSERT_TRUE(plugin.loaded()) << plugin.error();
    EXPECT_TRUE(plugin.missing().empty()) << plugin.missing().front();
    EXPECT_EQ(plugin.GetPluginVersion(), 131072);

    EXPECT_EQ(readSettings(site.root.path() / "plugin" / "doorctl.ini"), savedFile("5000", "D"));
    // Nothing else anywhere: no ATS.ini made in the current directory.
    EXPECT_EQ(tree(site.root.path()),
              (std::vector<std::string>{"host\\", "plugin\\", "plugin\\doorctl.dll",
                                        "plugin\\doorctl.ini"}));
}

TEST(Host, AtsIniInTheCurrentDirectoryTakesEffectAndIsSaved) {
    const Site site;
    const std::string ats =
        "[DATA]\r\nclosetime=700\r\ndoorlock=0\r\n[Key]\r\nDoorL=A1\r\nReOpen=B2\r\n";
    writeFile((site.host / "ATS.ini").string(), ats);
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    // doorlock and ReOpen are read but never written.
    EXPECT_EQ(readSettings(site.root.path() / "plugin" / "doorctl.ini"), savedFile("700", "A1"));
    EXPECT_EQ(readBytes(site.host / "ATS.ini"), ats);

    plugin.startRun();
    plugin.elapse(0.0f, 1000);
    plugin.KeyDown(kKeyD);  // no longer bound
    EXPECT_EQ(plugin.elapse(0.0f, 2000).panel[201], 0);
    plugin.KeyDown(kKeyA1);
    EXPECT_EQ(plugin.elapse(0.0f, 3000).panel[201], 1);
    // doorlock=0: the close key needs no door report from the host.
    plugin.KeyDown(kKeyE);
    EXPECT_EQ(plugin.elapse(0.0f, 4000).sound[152], kPlayOnce);
    plugin.KeyDown(kKeyB2);  // ReOpen=B2 interrupts the closing
    const auto reopened = plugin.elapse(0.0f, 4500);
    EXPECT_EQ(reopened.sound[150], kPlayOnce);
    EXPECT_EQ(reopened.sound[152], kStop);
    plugin.KeyUp(kKeyB2);
    EXPECT_EQ(plugin.elapse(0.0f, 5000).sound[152], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 5699).panel[20], 0);  // closetime=700
    EXPECT_EQ(plugin.elapse(0.0f, 5700).panel[20], 1);
}

TEST(Host, ExistingSettingsFileIsReadButNotRewritten) {
    const Site site;
    writeFile((site.host / "ATS.ini").string(), "[DATA]\nclosetime=700\n[Key]\nDoorL=A1\n");
    const fs::path ini = site.folder("plugin") / "doorctl.ini";
    const std::string text = "; tuned by hand\r\n[DATA]\r\nclosetime = 600\r\n";
    writeFile(ini.string(), text);
    const auto stamp = fs::last_write_time(ini) - std::chrono::hours(24 * 365);
    fs::last_write_time(ini, stamp);
    const fs::path dll = site.copyDll(site.folder("plugin") / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(readBytes(ini), text);
    EXPECT_EQ(fs::last_write_time(ini), stamp);

    // closetime from the library's file over ./ATS.ini; DoorL from ./ATS.ini.
    plugin.startRun();
    plugin.elapse(0.0f, 500);  // the first frame finds the doors shut
    plugin.DoorClose();
    plugin.KeyDown(kKeyA1);
    EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 1);
    plugin.KeyDown(kKeyE);
    EXPECT_EQ(plugin.elapse(0.0f, 2000).sound[152], kPlayOnce);
    EXPECT_EQ(plugin.elapse(0.0f, 2599).panel[20], 0);
    EXPECT_EQ(plugin.elapse(0.0f, 2600).panel[20], 1);
}

TEST(Host, DirectoryNamedLikeTheSettingsFileCountsAsFound) {
    const Site site;
    site.folder("plugin/doorctl.ini");
    const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
    const CurrentDir cwd(site.host);
    PluginHost plugin(dll);
    ASSERT_TRUE(plugin.loaded());

    EXPECT_EQ(tree(site.root.path()),
              (std::vector<std::string>{"host\\", "plugin\\", "plugin\\doorctl.dll",
                                        "plugin\\doorctl.ini\\"}));
    plugin.startRun();
    plugin.KeyDown(kKeyD);
    EXPECT_EQ(plugin.elapse(0.0f, 1000).panel[201], 1);
}

TEST(Host, SettingsFileIsNamedAfterTheLibraryFile) {
    struct Case {
        const char* dll;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The extension is found whatever its case, and replaced.
        {"plugin/DOORCTL.DLL",
         {"host\\", "plugin\\", "plugin\\DOORCTL.DLL", "plugin\\DOORCTL.ini"}},
        {"plugin/unit.dll", {"host\\", "plugin\\", "plugin\\unit.dll", "plugin\\unit.ini"}},
        // ".dll" inside a folder name is not the file's extension.
        {"x.dlls/doorctl.dll",
         {"host\\", "x.dlls\\", "x.dlls\\doorctl.dll", "x.dlls\\doorctl.ini"}},
    };
    for (const Case& c : cases) {
        const Site site;
        const fs::path dllPath = site.root.path() / fs::path(c.dll).make_preferred();
        fs::create_directories(dllPath.parent_path());
        const fs::path dll = site.copyDll(dllPath);
        const CurrentDir cwd(site.host);
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded()) << c.dll;
        EXPECT_EQ(tree(site.root.path()), c.expected) << c.dll;
        fs::path ini = dllPath;
        ini.replace_extension(".ini");
        EXPECT_EQ(readSettings(ini), savedFile("5000", "D")) << c.dll;
    }
}

DWORD WINAPI doNothing(void*) { return 0; }

TEST(Host, SettingsStepRunsOnlyWhenTheLibraryIsLoaded) {
    const Site site;
    const fs::path ini = site.folder("plugin") / "doorctl.ini";
    const fs::path dll = site.copyDll(site.root.path() / "plugin" / "doorctl.dll");
    const CurrentDir cwd(site.host);
    {
        PluginHost plugin(dll);
        ASSERT_TRUE(plugin.loaded());
        ASSERT_TRUE(fs::exists(ini));
        ASSERT_TRUE(fs::remove(ini));
        // A thread of the host starting and ending does not run it again...
        const HANDLE thread = CreateThread(nullptr, 0, doNothing, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_FALSE(fs::exists(ini));
    }
    // ...nor does the unload.
    EXPECT_FALSE(fs::exists(ini));
}

}  // namespace
