// The table of settings-file cases through this build's profile operations:
// our INI layer on POSIX builds, the KERNEL32 profile functions on Windows.
// Both must give the values in the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "tests/ini_cases.h"
#include "tests/temp_dir.h"

namespace {

// All rows share one path, so each file must be written before its read and replace the one
// before. A failed check does not end the loop, so one run shows every row that is wrong.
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
        // The fallback must be the table's own constant, since rows for missing keys expect
        // exactly that.
        EXPECT_EQ(profile::readText(path, c.section, c.key, kTextFallback), c.expected) << c.name;
    }
}

TEST(IniTable, TextDefaults) {
    const TempDir dir;
    for (const DefaultCase& c : defaultCases()) {
        const std::string path = dir.file("default.ini");
        // The file of the row before must go first, since a row with an empty file text means that
        // no file exists. On the first pass there is nothing to remove, and the failure is
        // ignored.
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
        // Tests whether there is a value, not whether it has content: an empty string still
        // creates an empty file.
        if (c.before) writeFile(path, *c.before);
        profile::writeText(path, c.section, c.key, c.text);
        // Compares the whole file, so a write that damaged another line, a line end or the mark
        // would show up too.
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
}

// The load reads every key in one call: each file of the table read for all
// the table's keys at once gives what each key read alone gives.
TEST(IniTable, AllKeysAtOnceReadAsEachAlone) {
    // The pointers refer to strings of the static tables, which outlive this list.
    std::vector<std::pair<const char*, const char*>> keys;
    // Keeps each pair once. The comparison goes through string_view because == on two char
    // pointers would compare addresses.
    auto addKey = [&](const char* section, const char* key) {
        for (const auto& [s, k] : keys)
            if (std::string_view(s) == section && std::string_view(k) == key) return;
        keys.emplace_back(section, key);
    };
    std::vector<std::string> files;
    // Files and keys of both tables are pooled, so integer files are also searched for the text
    // keys and the reverse. The rows use six different pairs.
    for (const IntCase& c : intCases()) addKey(c.section, c.key), files.push_back(c.file);
    for (const TextCase& c : textCases()) addKey(c.section, c.key), files.push_back(c.file);
    const TempDir dir;
    const std::string path = dir.file("case.ini");
    for (const std::string& file : files) {
        writeFile(path, file);
        std::vector<profile::KeyRead> all;
        for (const auto& [section, key] : keys) {
            // Each pair is asked for as a number and as text in the same call, which makes twelve
            // entries per file. The last two values are the fallbacks.
            all.push_back({section, key, true, kIntFallback, {}});
            all.push_back({section, key, false, 0, kTextFallback});
        }
        // Results replace the fallbacks in place, in number or text according to isInt.
        profile::readKeys(path, all);
        for (const profile::KeyRead& read : all) {
            if (read.isInt)
                EXPECT_EQ(read.number, profile::readInt(path, read.section, read.key, kIntFallback))
                    << "[" << read.section << "] " << read.key << " in\n"
                    << file;
            else
                EXPECT_EQ(read.text, profile::readText(path, read.section, read.key, kTextFallback))
                    << "[" << read.section << "] " << read.key << " in\n"
                    << file;
        }
    }
}

TEST(IniTable, MissingFileGivesTheFallback) {
    const TempDir dir;
    // Nothing is written to this path, so both reads meet a file that does not exist.
    const std::string path = dir.file("absent.ini");
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", kIntFallback), kIntFallback);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", kTextFallback), kTextFallback);
}

}  // namespace
