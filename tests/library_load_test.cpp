// The built plugin, loaded the way a host loads it: by path, from a folder of
// its own, with the host's current directory elsewhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/load/plugin.h"
#include "saved_file.h"
#include "settings/settings.h"
#include "temp_dir.h"

namespace {

std::string copyPlugin(const TempDir& dir, const std::string& name) {
    const std::string target = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(DOORCTL_PLUGIN_PATH, target);
    return target;
}

}  // namespace

TEST(LibraryLoad, WritesItsSettingsFileBesideItselfWithTheHostValues) {
    TempDir host;
    TempDir plugins;
    writeFile(host.file("ATS.ini"), "[Key]\nDoorL=A1\n");
    const std::string library = copyPlugin(plugins, "doorctl.so");
    const CurrentDir inHost(host.path());
    const host::LoadResult plugin = host::loadPlugin(library);
    ASSERT_TRUE(plugin.plugin) << plugin.error;
    EXPECT_EQ(plugin.plugin->api().GetPluginVersion(), 0x00020000);
    // The one literal copy of a file the plugin writes; the other tests build
    // theirs from the key table (tests/saved_file.h), which is held to it here.
    // A change of the file's form, or of a saved key, shows in both lines.
    const std::string written =
        "[DATA]\r\nclosetime=5000\r\nDoorNum=3\r\nDIR=1\r\n[Key]\r\nDoorL=A1\r\nDoorR=F\r\n"
        "DoorC=E\r\nDoorCar=G\r\n";
    EXPECT_EQ(readFile(plugins.file("doorctl.ini")), written);
    EXPECT_EQ(saved_file::text({{"DoorL", "A1"}}), written) << "tests/saved_file.h";
    EXPECT_FALSE(std::filesystem::exists(host.file("doorctl.ini")));
}

TEST(LibraryLoad, FolderNamesThatLookLikeLibrariesAreLeftAlone) {
    TempDir host;
    TempDir plugins;
    const std::string library = copyPlugin(plugins, "x.dlls/DOORCTL.SO");
    const CurrentDir inHost(host.path());
    const host::LoadResult plugin = host::loadPlugin(library);
    ASSERT_TRUE(plugin.plugin) << plugin.error;
    EXPECT_TRUE(std::filesystem::exists(plugins.file("x.dlls/DOORCTL.ini")));
}

TEST(LibraryLoad, ExistingFileIsReadNotRewritten) {
    TempDir host;
    TempDir plugins;
    const std::string library = copyPlugin(plugins, "doorctl.so");
    const std::string content = "; local tuning\n[DATA]\nclosetime=600\n";
    writeFile(plugins.file("doorctl.ini"), content);
    const CurrentDir inHost(host.path());
    const host::LoadResult plugin = host::loadPlugin(library);
    ASSERT_TRUE(plugin.plugin) << plugin.error;
    EXPECT_EQ(readFile(plugins.file("doorctl.ini")), content);
}

TEST(LibraryLoad, NoPathNoSettingsStep) {
    TempDir host;
    const CurrentDir inHost(host.path());
    Settings& s = settings();
    const std::string before = s.lastPath;
    settingsStartUp(nullptr);  // an address in no library: nothing to name the file after
    EXPECT_EQ(s.lastPath, before);
    EXPECT_TRUE(std::filesystem::is_empty(host.path()));
}
