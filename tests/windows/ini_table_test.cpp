// The table of settings-file cases through this build's profile operations:
// our INI layer on POSIX builds, the KERNEL32 profile functions on Windows.
// Both must give the values in the table.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/temp_dir.h"
#include "tests/windows/ini_cases.h"

namespace {

TEST(IniTable, Integers) {
    const TempDir dir;
    for (const IntCase& c : intCases()) {
        const std::string path = dir.file("case.ini");
        writeFile(path, c.file);
        EXPECT_EQ(profile::readInt(path, c.section, c.key, kIntFallback), c.expected) << c.name;
    }
}

TEST(IniTable, Texts) {
    const TempDir dir;
    for (const TextCase& c : textCases()) {
        const std::string path = dir.file("case.ini");
        writeFile(path, c.file);
        EXPECT_EQ(profile::readText(path, c.section, c.key, kTextFallback), c.expected) << c.name;
    }
}

TEST(IniTable, MissingFileGivesTheFallback) {
    const TempDir dir;
    const std::string path = dir.file("absent.ini");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", kIntFallback), kIntFallback);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", kTextFallback), kTextFallback);
}

}  // namespace
