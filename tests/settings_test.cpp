#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abi/keys.h"
#include "platform/profile.h"
#include "saved_file.h"
#include "temp_dir.h"

namespace {

// The file's key lines as "[Section] key=value", blank lines and line-end
// style left out, so native and Windows files compare alike.
std::vector<std::string> keyLines(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<std::string> out;
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line;
            continue;
        }
        out.push_back(section + " " + line);
    }
    return out;
}

// The same lines of the file the plugin saves, with `given` in place of the
// defaults.
std::vector<std::string> savedLines(const saved_file::Values& given = {}) {
    std::vector<std::string> out;
    for (const auto& [section, lines] : saved_file::sections(given)) {
        for (const std::string& line : lines) out.push_back("[" + section + "] " + line);
    }
    return out;
}

void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.closetime, 5000);
    EXPECT_EQ(s.doorlock, 1);
    EXPECT_EQ(s.DoorNum, 3);
    EXPECT_EQ(s.DIR, 1);
    EXPECT_EQ(s.DoorR, "F");
    EXPECT_EQ(s.DoorC, "E");
    EXPECT_EQ(s.DoorL, "D");
    EXPECT_EQ(s.DoorCar, "G");
    EXPECT_EQ(s.ReOpen, "Z");
    EXPECT_EQ(s.defaultPath, "./ATS.ini");
}

class SettingsFile : public ::testing::Test {
protected:
    TempDir host;     // the host's current directory
    TempDir plugins;  // where the library lives
    std::string library = plugins.file("doorctl.so");
    std::string own = plugins.file("doorctl.ini");

    // Construction at load, then the load-time step, as the library does.
    Settings load() {
        const CurrentDir inHost(host.path());
        Settings s{""};
        settingsStartUpFrom(s, library);
        return s;
    }
};

TEST(SettingsRecord, DefaultsAndPaths) {
    TempDir empty;
    const CurrentDir in(empty.path());
    Settings s{""};
    expectDefaults(s);
    EXPECT_EQ(s.lastPath, "./ATS.ini");
    s.closetime = 1;
    s.DoorL = "x";
    s.ReOpen = "A1";
    s.lastPath = "kept";
    s.setDefaults();
    expectDefaults(s);
    EXPECT_EQ(s.lastPath, "kept");
}

TEST_F(SettingsFile, NoFileAnywhereWritesEverySavedKey) {
    const Settings s = load();
    expectDefaults(s);
    EXPECT_EQ(s.lastPath, own);
    EXPECT_EQ(keyLines(own), savedLines());
}

TEST_F(SettingsFile, OwnFileOverridesOnlyWhatItHoldsAndIsNotRewritten) {
    const std::string content = "[DATA]\nclosetime=600\n";
    writeFile(own, content);
    const Settings s = load();
    EXPECT_EQ(s.closetime, 600);
    EXPECT_EQ(s.DoorNum, 3);
    EXPECT_EQ(s.DoorL, "D");
    EXPECT_EQ(readFile(own), content);
}

TEST_F(SettingsFile, HostFileValuesTakeEffectAndGoIntoTheNewFile) {
    writeFile(host.file("ATS.ini"),
              "[DATA]\ncloseTime=3000\ndoorlock=0\nDoorNum=5\n[Key]\nDoorL=A1\nReOpen=B2\n");
    const Settings s = load();
    EXPECT_EQ(s.closetime, 3000);
    EXPECT_EQ(s.doorlock, 0);
    EXPECT_EQ(s.DoorNum, 5);
    EXPECT_EQ(s.DoorL, "A1");
    EXPECT_EQ(s.ReOpen, "B2");
    // doorlock and ReOpen stay in memory but are never written.
    EXPECT_EQ(keyLines(own),
              savedLines({{"closetime", "3000"}, {"DoorNum", "5"}, {"DoorL", "A1"}}));
}

TEST_F(SettingsFile, OwnFileWinsOverTheHostFile) {
    writeFile(host.file("ATS.ini"), "[DATA]\nclosetime=3000\nDoorNum=5\n");
    writeFile(own, "[DATA]\nclosetime=700\n[Key]\nReOpen=B2\nDoorL=\n");
    const Settings s = load();
    EXPECT_EQ(s.closetime, 700);
    EXPECT_EQ(s.DoorNum, 5);
    EXPECT_EQ(keyCodeOf(s.ReOpen), 4);
    EXPECT_EQ(s.DoorL, "");  // an empty binding matches no key
}

TEST_F(SettingsFile, DirectoryNamedLikeTheFileCountsAsFound) {
    std::filesystem::create_directory(own);
    const Settings s = load();
    expectDefaults(s);
    EXPECT_TRUE(std::filesystem::is_directory(own));
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

// A link that points nowhere is a file that exists, though nothing can be
// read through it: the load finds it, takes no value from it, and writes
// nothing at either end. Under Wine, tests/windows/settings_faults.sh holds
// the DLL to the same.
TEST_F(SettingsFile, ADanglingLinkNamedLikeTheFileCountsAsFound) {
    writeFile(host.file("ATS.ini"), "[DATA]\nclosetime=3000\n");
    const std::string nowhere = plugins.file("nowhere.ini");
    std::error_code noLinks;
    std::filesystem::create_symlink(nowhere, own, noLinks);
    if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
    const Settings s = load();
    EXPECT_EQ(s.lastPath, own);
    EXPECT_EQ(s.closetime, 3000) << "./ATS.ini's values hold";
    EXPECT_TRUE(std::filesystem::is_symlink(own));
    EXPECT_EQ(std::filesystem::read_symlink(own), nowhere);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(profile::exists(own));
}

TEST_F(SettingsFile, LongTextsAreCutAt255Characters) {
    writeFile(own,
              "[Key]\nDoorL=" + std::string(300, 'A') + "\nDoorR=" + std::string(255, 'B') + "\n");
    const Settings s = load();
    EXPECT_EQ(s.DoorL, std::string(255, 'A'));
    EXPECT_EQ(s.DoorR, std::string(255, 'B'));
}

TEST_F(SettingsFile, UnwritableFolderKeepsTheValuesInMemory) {
    writeFile(host.file("ATS.ini"), "[DATA]\nclosetime=1234\n");
    library = plugins.file("gone/doorctl.so");
    const Settings s = load();
    EXPECT_EQ(s.closetime, 1234);
    EXPECT_EQ(s.lastPath, plugins.file("gone/doorctl.ini"));
    EXPECT_FALSE(std::filesystem::exists(plugins.file("gone")));
}

// What a write killed part-way left beside the file is gone after the next
// load, whether that load writes the file or finds it; names of other kinds
// stay.
TEST_F(SettingsFile, TemporaryFilesAKilledLoadLeftAreRemovedAtTheNextLoad) {
    const std::string leftover = plugins.file("doorctl.ini.AbC123.tmp");
    const std::string copy = plugins.file("doorctl.ini.backup");
    writeFile(leftover, "[DATA]\r\nclos");
    writeFile(copy, "[DATA]\r\nclosetime=600\r\n");
    load();
    EXPECT_EQ(keyLines(own), savedLines());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    writeFile(leftover, "[DATA]\r\nclos");
    const Settings s = load();
    expectDefaults(s);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(readFile(copy), "[DATA]\r\nclosetime=600\r\n");
}

// A file above the size limit is found but never read nor rewritten.
TEST_F(SettingsFile, AFileAboveTheSizeLimitIsLeftAloneAndTheDefaultsHold) {
    writeFile(host.file("ATS.ini"), "[Key]\nDoorR=B1\n");
    writeFile(own, "[Key]\nDoorL=A1\n");
    std::filesystem::resize_file(own, profile::kMaxFileBytes + 1);
    const Settings s = load();
    EXPECT_EQ(s.DoorL, "D");
    EXPECT_EQ(s.DoorR, "B1") << "./ATS.ini is read as before";
    EXPECT_EQ(std::filesystem::file_size(own), profile::kMaxFileBytes + 1);
    std::ifstream in(own, std::ios::binary);
    std::string head(14, '\0');
    in.read(head.data(), 14);
    EXPECT_EQ(head, "[Key]\nDoorL=A1");
}

TEST(SettingsPath, ExtensionOfTheFileNameBecomesIni) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/train/unit.dll", "/opt/train/unit.ini"},
        {"/opt/train/DOORCTL.DLL", "/opt/train/DOORCTL.ini"},
        {"/opt/x.dlls/doorctl.so", "/opt/x.dlls/doorctl.ini"},
        {"C:\\Train\\x.dlls\\doorctl.dll", "C:\\Train\\x.dlls\\doorctl.ini"},
        {"C:\\Train.dll\\plugin", "C:\\Train.dll\\plugin.ini"},
        {"/lib/doorctl.tar.dll", "/lib/doorctl.tar.ini"},
        {"/lib/.hidden", "/lib/.hidden.ini"},
        {"doorctl.dll", "doorctl.ini"},
    };
    for (const auto& [library, expected] : cases) EXPECT_EQ(settingsPathFor(library), expected);
}

}  // namespace
