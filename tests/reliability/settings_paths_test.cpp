// Settings-file paths that are not plain files, on every build: a directory
// in place of the file, a folder that does not exist, non-ASCII characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "reliability_fixture.h"

namespace {

namespace fs = std::filesystem;

using SettingsPaths = Reliability;

TEST_F(SettingsPaths, ADirectoryInPlaceOfTheFileCountsAsFoundAndIsNeverWrittenInto) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    fs::create_directory(path);
    Settings& s = settings();
    s.closetime = 1234;
    EXPECT_TRUE(s.tryLoad(path));
    EXPECT_EQ(s.closetime, 1234);  // nothing read
    EXPECT_EQ(s.DoorL, "D");
    s.transfer(path, Direction::save);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"doorctl.ini"});
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "fallback"), "fallback");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 77), 77);
}

// The start-up step's two calls, as it makes them for a missing file.
void startUpAt(const std::string& path) {
    Settings& s = settings();
    if (!s.tryLoad(path)) s.transfer(s.lastPath, Direction::save);
}

TEST_F(SettingsPaths, AFolderThatIsNotThereKeepsTheValuesAndTheNextStartTriesAgain) {
    const TempDir dir;
    const std::string folder = dir / "not-yet";
    const std::string path = folder + "/doorctl.ini";
    Settings& s = settings();
    s.DoorL = "A1";  // as "./ATS.ini" might have set it
    startUpAt(path);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(s.DoorL, "A1");
    EXPECT_EQ(s.closetime, 5000);
    EXPECT_EQ(s.lastPath, path);

    fs::create_directory(folder);
    startUpAt(path);
    ASSERT_TRUE(fs::exists(path));
    settings().setDefaults();
    ASSERT_TRUE(settings().tryLoad(path));
    EXPECT_EQ(settings().DoorL, "A1");
    EXPECT_EQ(settings().DoorR, "F");
    EXPECT_EQ(profile::readText(path, "Key", "ReOpen", "none"), "none");
}

TEST_F(SettingsPaths, NonAsciiCharactersInTheFileNameWorkLikeAnyOther) {
    const TempDir dir;
    // "Zürich ドア.ini" as UTF-8 bytes, as the core holds every path. A
    // Windows build hands it to the system in UTF-16, so the file bears this
    // very name whatever the ANSI code page (tests/windows runs the same under
    // code pages 1252 and 932, and loads the plugin from such a folder).
    const std::string name = "Z\xC3\xBCrich \xE3\x83\x89\xE3\x82\xA2.ini";
    const std::string path = dir / name;
    EXPECT_FALSE(profile::exists(path));
    startUpAt(path);
    EXPECT_TRUE(profile::exists(path));
    profile::writeText(path, "Key", "DoorL", "A1");
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "A1");
    settings().setDefaults();
    ASSERT_TRUE(settings().tryLoad(path));
    EXPECT_EQ(settings().DoorL, "A1");
    EXPECT_EQ(settings().DoorNum, 3);
    EXPECT_EQ(settings().lastPath, path);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
}

}  // namespace
