// The table of settings-file cases through this build's profile operations:
// our INI layer on POSIX builds, the KERNEL32 profile functions on Windows.
// Both must give the values in the table.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/profile.h"
#include "tests/ini_cases.h"
#include "tests/temp_dir.h"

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

TEST(IniTable, TextDefaults) {
    const TempDir dir;
    for (const DefaultCase& c : defaultCases()) {
        const std::string path = dir.file("default.ini");
        std::remove(path.c_str());
        if (!c.file.empty()) writeFile(path, c.file);
        EXPECT_EQ(profile::readText(path, "Key", "DoorL", c.fallback), c.expected) << c.name;
    }
}

TEST(IniTable, Writes) {
    const TempDir dir;
    for (const WriteCase& c : writeCases()) {
        const std::string path = dir.file("write.ini");
        std::remove(path.c_str());
        if (c.before) writeFile(path, *c.before);
        profile::writeText(path, c.section, c.key, c.text);
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
}

TEST(IniTable, MissingFileGivesTheFallback) {
    const TempDir dir;
    const std::string path = dir.file("absent.ini");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", kIntFallback), kIntFallback);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", kTextFallback), kTextFallback);
}

}  // namespace
