// The settings code over a profile table of the test's own, put in place at
// run time over the core as built: what the load-time step asks of the
// operating system, in which order, and what it makes of the answers.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "abi/slots.h"
#include "platform/profile.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

// Every call the table got, as "operation path", and what it answers.
struct Recorded {
    std::vector<std::string> calls;
    bool fileThere = false;
    std::optional<std::string> library;
    std::vector<profile::KeyRead> read;     // the last readKeys' entries, as they came
    std::vector<profile::KeyText> written;  // the last writeTexts' entries
};
Recorded recorded;

void readKeys(const std::string& path, std::vector<profile::KeyRead>& entries) {
    recorded.calls.push_back("readKeys " + path);
    recorded.read = entries;
    // The file says 1234 for every integer key and "Q" for every binding;
    // the slot sections stay as they were.
    for (profile::KeyRead& e : entries) {
        if (e.isInt) {
            e.number = 1234;
        } else if (std::string(e.section) == "Key") {
            e.text = "Q";
        }
    }
}
void writeTexts(const std::string& path, const std::vector<profile::KeyText>& entries) {
    recorded.calls.push_back("writeTexts " + path);
    recorded.written = entries;
}
bool exists(const std::string& path) {
    recorded.calls.push_back("exists " + path);
    return recorded.fileThere;
}
void removeLeftovers(const std::string& path) {
    recorded.calls.push_back("removeLeftovers " + path);
}
std::optional<std::string> ownLibraryPath(const void*) {
    recorded.calls.push_back("ownLibraryPath");
    return recorded.library;
}

const profile::Operations kRecording{&readKeys, &writeTexts, &exists, &removeLeftovers,
                                     &ownLibraryPath};

class ProfileTable : public ::testing::Test {
protected:
    void SetUp() override { recorded = {}; }
    profile::UseOperations inUse{kRecording};
};

TEST(ProfileTableSwap, ATableStaysInUseForItsScopeAndThePlatformsComesBack) {
    ASSERT_EQ(&profile::operations(), &profile::kPlatform);
    {
        const profile::UseOperations outer(kRecording);
        EXPECT_EQ(&profile::operations(), &kRecording);
        {
            const profile::UseOperations inner(profile::kPlatform);
            EXPECT_EQ(&profile::operations(), &profile::kPlatform);
        }
        EXPECT_EQ(&profile::operations(), &kRecording);
    }
    EXPECT_EQ(&profile::operations(), &profile::kPlatform);
}

TEST_F(ProfileTable, AMissingFileIsWrittenFromTheDefaultsAfterItsLeftoversGo) {
    Settings s{"/nowhere/ATS.ini"};
    s.setDefaults();
    recorded = {};
    settingsStartUpFrom(s, "/vehicle/plugin/doorctl.dll");
    const std::string path = "/vehicle/plugin/doorctl.ini";
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"removeLeftovers " + path, "exists " + path,
                                                        "writeTexts " + path}));
    // One write of the saved keys, in the table's order, with their defaults.
    std::vector<std::string> expected;
    for (const SettingKey& k : kSettingKeys) {
        if (!k.saved) continue;
        expected.push_back(std::string(k.section) + " " + std::string(k.name) + "=" +
                           (k.isInt ? std::to_string(k.intDefault) : std::string(k.textDefault)));
    }
    std::vector<std::string> written;
    for (const profile::KeyText& e : recorded.written) {
        written.push_back(std::string(e.section) + " " + e.key + "=" + e.text);
    }
    EXPECT_EQ(written, expected);
}

TEST_F(ProfileTable, AFileThereIsReadInOneCallForEveryKeyAndNeverWritten) {
    Settings s{"/nowhere/ATS.ini"};
    s.setDefaults();
    recorded = {};
    recorded.fileThere = true;
    settingsStartUpFrom(s, "/vehicle/plugin/doorctl.dll");
    const std::string path = "/vehicle/plugin/doorctl.ini";
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"removeLeftovers " + path, "exists " + path,
                                                        "readKeys " + path}));
    // Every key of the table with the value in effect as its fallback, then
    // the arrays' sizes and every slot key: the one read a load makes.
    ASSERT_EQ(recorded.read.size(),
              kSettingKeys.size() + 2 + slot::kPanel.size() + slot::kSound.size());
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        const SettingKey& k = kSettingKeys[i];
        const profile::KeyRead& e = recorded.read[i];
        EXPECT_EQ(std::string(e.section), k.section);
        EXPECT_EQ(std::string(e.key), k.name);
        EXPECT_EQ(e.isInt, k.isInt) << k.name;
        if (k.isInt) {
            EXPECT_EQ(e.number, k.intDefault) << k.name;
        } else {
            EXPECT_EQ(e.text, k.textDefault) << k.name;
        }
    }
    // And the answers are what the settings hold.
    for (const SettingKey& k : kSettingKeys) {
        if (k.isInt) {
            EXPECT_EQ(s.*k.intField, 1234) << k.name;
        } else {
            EXPECT_EQ(s.*k.textField, "Q") << k.name;
        }
    }
    EXPECT_EQ(s.lastPath, path);
}

TEST_F(ProfileTable, WithoutTheLibrarysOwnPathNoFileIsTouched) {
    recorded.library = std::nullopt;
    settingsStartUp(&recorded);
    EXPECT_EQ(recorded.calls, std::vector<std::string>{"ownLibraryPath"});
}

}  // namespace
