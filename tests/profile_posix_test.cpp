// Our own profile operations on real files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/profile.h"
#include "temp_dir.h"

TEST(Profile, MissingFileKeyOrEmptyIntegerGivesTheFallback) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    EXPECT_EQ(profile::readInt(path, "DATA", "DIR", 7), 7);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "D");
    writeFile(path, "[DATA]\nDIR=\nDoorNum=abc\n[Key]\nDoorL=\n");
    EXPECT_EQ(profile::readInt(path, "DATA", "DIR", 7), 7);
    EXPECT_EQ(profile::readInt(path, "DATA", "DoorNum", 7), 0);
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 7), 7);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "");
    EXPECT_EQ(profile::readText(path, "Key", "DoorR", std::string(300, 'x')),
              std::string(255, 'x'));
}

TEST(Profile, WriteCreatesTheFileAndKeepsEverythingElse) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    profile::writeText(path, "DATA", "DIR", "1");
    EXPECT_EQ(readFile(path), "[DATA]\r\nDIR=1\r\n");

    writeFile(path, "; tuned for the line 3 stock\r\n[Key]\r\nDoorL = A1\r\nHorn=K\r\n");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    profile::writeText(path, "Key", "DoorL", "B2");
    profile::writeText(path, "DATA", "DIR", "0");
    EXPECT_EQ(readFile(path),
              "; tuned for the line 3 stock\r\n[Key]\r\nDoorL=B2\r\nHorn=K\r\n[DATA]\r\nDIR=0\r\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    // Only the file itself: the temporary file it was written through is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Profile, FailedWritesAreSilentAndLoseNothing) {
    TempDir dir;
    profile::writeText(dir.file("no/such/dir/a.ini"), "DATA", "DIR", "1");
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));

    const std::string folder = dir.file("b.ini");
    std::filesystem::create_directory(folder);
    profile::writeText(folder, "DATA", "DIR", "1");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Profile, ExistsForFilesAndDirectories) {
    TempDir dir;
    EXPECT_FALSE(profile::exists(dir.file("a.ini")));
    writeFile(dir.file("a.ini"), "");
    EXPECT_TRUE(profile::exists(dir.file("a.ini")));
    EXPECT_TRUE(profile::exists(dir.path().string()));
}

TEST(Profile, OwnLibraryPathNeedsAnAddressInsideALibrary) {
    EXPECT_FALSE(profile::ownLibraryPath(nullptr).has_value());
    static const char inThisProgram = 0;
    const auto path = profile::ownLibraryPath(&inThisProgram);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(std::filesystem::path(*path).is_absolute());
    // The program's own file, by the name it was started with.
    EXPECT_TRUE(std::filesystem::equivalent(*path, program_invocation_name));
}
