// Our own profile operations on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/temporary_name.h"
#include "settings/settings.h"
#include "temp_dir.h"

TEST(Profile, MissingFileKeyOrEmptyIntegerGivesTheFallback) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    EXPECT_EQ(profile::readInt(path, "DATA", "DIR", 7), 7);
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "D");
    writeFile(path, "[DATA]\nDIR=\nDoorNum=abc\n[Key]\nDoorL=\n");
    EXPECT_EQ(profile::readInt(path, "DATA", "DIR", 7), 7);
    // Text that is no number reads as 0, not as the fallback; 7 comes back only for an absent
    // file, an absent key or an empty value.
    EXPECT_EQ(profile::readInt(path, "DATA", "DoorNum", 7), 0);
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 7), 7);
    // Text differs from integers here: a key that is present but empty gives the empty string, not
    // the fallback "D".
    EXPECT_EQ(profile::readText(path, "Key", "DoorL", "D"), "");
    // The fallback is cut to 255 characters too, so a caller cannot get a longer text back by way
    // of a missing key.
    EXPECT_EQ(profile::readText(path, "Key", "DoorR", std::string(300, 'x')),
              std::string(255, 'x'));
}

TEST(Profile, WriteCreatesTheFileAndKeepsEverythingElse) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    profile::writeText(path, "DATA", "DIR", "1");
    EXPECT_EQ(readFile(path), "[DATA]\r\nDIR=1\r\n");

    // The spaces around "=" in the old DoorL line go with the rewrite, while the comment and Horn
    // must stay byte for byte. DATA is not in the file yet, so the second write appends the
    // section at the end.
    writeFile(path, "; tuned for the line 3 stock\r\n[Key]\r\nDoorL = A1\r\nHorn=K\r\n");
    // 0640 is neither the 0600 that mkstemp() gives nor the 0644 of a common umask, so a
    // replacement that did not carry the mode over would show below.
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

    // A directory holding the file's name makes the write fail at a different point from a missing
    // parent. The count of one entry at the end shows that no temporary file stays beside it.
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
    // Static, so that its address lies in the program's loaded image and not on the stack, where
    // no library could be found for it.
    static const char inThisProgram = 0;
    const auto path = profile::ownLibraryPath(&inThisProgram);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(std::filesystem::path(*path).is_absolute());
    // The program's own file, by the name it was started with.
    EXPECT_TRUE(std::filesystem::equivalent(*path, program_invocation_name));
}

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// What every read of a file that must not be read gives: the fallbacks, as
// they were, with no wait.
void expectNothingRead(const std::string& path) {
    // Each entry carries its fallback in and its result out. The fallbacks differ from the values
    // written by the tests that call this, such as closetime 600 against 77, so a file that was
    // read after all would show.
    std::vector<profile::KeyRead> entries{{"DATA", "closetime", true, 77, {}},
                                          {"Key", "DoorL", false, 0, "A1"}};
    profile::readKeys(path, entries);
    EXPECT_EQ(entries[0].number, 77) << path;
    EXPECT_EQ(entries[1].text, "A1") << path;
}

}  // namespace

// A FIFO blocks whoever opens it for reading until a writer comes, and a
// device gives bytes for ever: each is left alone, reads and writes alike.
TEST(Profile, SpecialFilesAreNeitherReadNorReplaced) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir.file("device.ini");
    // A link to the device stands in for a device node, which an ordinary user may not create.
    fs::create_symlink("/dev/zero", device);
    const std::string folder = dir.file("folder.ini");
    fs::create_directory(folder);
    // In a child that an alarm ends, so a read that blocks fails the test.
    EXPECT_EXIT(
        {
            ::alarm(10);
            for (const std::string& path : {fifo, device, folder}) {
                // A failed expectation here is recorded in the child alone; the child's exit
                // status is what carries it to the parent.
                expectNothingRead(path);
                profile::writeText(path, "DATA", "closetime", "600");
            }
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Reads the link itself, so a write that had put a regular file in its place would fail here.
    EXPECT_EQ(fs::read_symlink(device), "/dev/zero");
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"device.ini", "fifo.ini", "folder.ini"}));
}

TEST(Profile, AFileAboveTheLimitIsNeitherReadNorReplaced) {
    TempDir dir;
    const std::string path = dir.file("big.ini");
    const std::string head = "[DATA]\nclosetime=600\n";
    writeFile(path, head);
    // Sparse: the rest reads as NUL bytes, one long line the keys ignore.
    fs::resize_file(path, profile::kMaxFileBytes);
    // The limit is inclusive: a file of exactly kMaxFileBytes is still read, and the one byte
    // added next is what turns it away.
    EXPECT_EQ(profile::readInt(path, "DATA", "closetime", 77), 600);
    fs::resize_file(path, profile::kMaxFileBytes + 1);
    expectNothingRead(path);
    profile::writeText(path, "DATA", "closetime", "700");
    EXPECT_EQ(fs::file_size(path), profile::kMaxFileBytes + 1);
    EXPECT_EQ(readFile(path).substr(0, head.size()), head);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"big.ini"});
}

namespace {

// Bytes this process has read through read() and its kin so far.
std::uint64_t bytesReadSoFar() {
    // The kernel adds to rchar what each read call returns, whether or not it came from the page
    // cache, so a file written a moment ago still counts in full.
    std::ifstream io("/proc/self/io");
    for (std::string word; io >> word;) {
        if (word == "rchar:") {
            std::uint64_t n = 0;
            io >> n;
            return n;
        }
    }
    // Zero stands for a file that cannot be opened or has no such line; the caller asserts against
    // it, since two zeros would otherwise subtract to a meaningless count.
    return 0;
}

}  // namespace

TEST(Profile, ALoadReadsItsFileOnce) {
    TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    // Near the size limit, so that a second read of it would show.
    const std::string padding(200 << 10, 'x');
    // DoorL comes after the padding, so finding it takes a read through to the end. The whole file
    // is 204838 bytes.
    writeFile(path, "[DATA]\nclosetime=600\n;" + padding + "\n[Key]\nDoorL=A1\n");
    const std::uint64_t size = fs::file_size(path);
    Settings s{""};
    // Taken after the Settings object is built, so that only tryLoad() falls between the two
    // counts, apart from the counter's own small reads.
    const std::uint64_t before = bytesReadSoFar();
    ASSERT_GT(before, 0u) << "no /proc/self/io";
    ASSERT_TRUE(s.tryLoad(path));
    const std::uint64_t read = bytesReadSoFar() - before;
    EXPECT_EQ(s.closetime, 600);
    EXPECT_EQ(s.DoorL, "A1");
    EXPECT_GE(read, size);
    // Reading the file twice would reach at least 409676 bytes. The gap between one size and two
    // leaves room for small incidental reads, such as those of /proc/self/io itself.
    EXPECT_LT(read, 2 * size) << "nine keys, nine reads of the file";
}

TEST(Profile, SymbolicLinks) {
    TempDir dir;
    // A dangling link is left as it is: no file appears at either end.
    const std::string dangling = dir.file("dangling.ini");
    fs::create_symlink(dir.file("nowhere.ini"), dangling);
    EXPECT_TRUE(profile::exists(dangling)) << "a name that is taken, though it leads nowhere";
    profile::writeText(dangling, "DATA", "closetime", "600");
    EXPECT_TRUE(fs::is_symlink(dangling));
    // fs::exists() follows links, so it is asked about the target's own name; asked about the
    // dangling link it would say false whatever the write had done.
    EXPECT_FALSE(fs::exists(dir.file("nowhere.ini")));
    // Through a live link its target changes and the link stays.
    const std::string target = dir.file("target.ini");
    writeFile(target, "[DATA]\nclosetime=600\n");
    const std::string link = dir.file("link.ini");
    fs::create_symlink(target, link);
    profile::writeText(link, "DATA", "closetime", "700");
    EXPECT_TRUE(fs::is_symlink(link));
    // The replaced line keeps the "\n" ending of its file, where a file created from nothing gets
    // "\r\n".
    EXPECT_EQ(readFile(target), "[DATA]\nclosetime=700\n");
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"dangling.ini", "link.ini", "target.ini"}));
}

TEST(Profile, TemporaryNamesAreKnownByTheirNameAlone) {
    using profile::temporary_name::isTemporaryOf;
    struct Case {
        const char* candidate;
        bool posix;    // letter case as written
        bool windows;  // any letter case
    };
    // Between the file's name and ".tmp" there must be a dot and exactly six letters or digits:
    // Q7f3K has five, Q7f3Kzz has seven and Q7f-Kz has a dash, so all three fail. Only the row in
    // capitals tells the two modes apart.
    const Case cases[] = {
        {"doorctl.ini.Q7f3Kz.tmp", true, true},
        {"doorctl.ini.000000.tmp", true, true},
        {"DOORCTL.INI.Q7f3Kz.TMP", false, true},
        {"doorctl.ini.backup", false, false},
        {"doorctl.ini.Q7f3K.tmp", false, false},
        {"doorctl.ini.Q7f3Kzz.tmp", false, false},
        {"doorctl.ini.Q7f-Kz.tmp", false, false},
        {"doorctl.ini.Q7f3Kz.tmq", false, false},
        {"doorctl.ini-Q7f3Kz.tmp", false, false},
        {"doors64.ini.Q7f3Kz.tmp", false, false},
        {"doorctl.ini", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTemporaryOf("doorctl.ini", c.candidate, false), c.posix) << c.candidate;
        EXPECT_EQ(isTemporaryOf("doorctl.ini", c.candidate, true), c.windows) << c.candidate;
    }
    const std::string made = profile::temporary_name::pattern("doorctl.ini");
    EXPECT_EQ(made, "doorctl.ini.XXXXXX.tmp");
    // The unfilled pattern passes as well, because X is itself a letter; this ties the shape that
    // pattern() makes to the shape that isTemporaryOf() accepts.
    EXPECT_TRUE(isTemporaryOf("doorctl.ini", made, false));
}

TEST(Profile, LeftoversAreRemovedUnlessTheirWriterStillHoldsThem) {
    TempDir dir;
    const std::string path = dir.file("doorctl.ini");
    writeFile(path, "[DATA]\nclosetime=600\n");
    // Only the first two are leftovers of doorctl.ini. The others have another ending, another
    // base name or no likeness at all, and must survive.
    for (const char* name : {"doorctl.ini.AbC123.tmp", "doorctl.ini.zzzzzz.tmp",
                             "doorctl.ini.backup", "doors64.ini.AbC123.tmp", "notes.txt"}) {
        writeFile(dir.file(name), "x");
    }
    // Its name fits the pattern, but it is a directory, and removal must pass it over.
    fs::create_directory(dir.file("doorctl.ini.D1r000.tmp"));
    // A writer at work holds a lock on its file.
    const std::string busy = dir.file("doorctl.ini.Busy00.tmp");
    writeFile(busy, "[DATA]\n");
    // flock() locks belong to the open file description, so this descriptor conflicts with one
    // that removeLeftovers() opens for itself, even within one process. That lets the test play
    // the writer without a second process, and a read-only descriptor is enough for an exclusive
    // lock.
    const int fd = ::open(busy.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    profile::removeLeftovers(path);
    EXPECT_EQ(
        namesIn(dir.path()),
        (std::vector<std::string>{"doorctl.ini", "doorctl.ini.Busy00.tmp", "doorctl.ini.D1r000.tmp",
                                  "doorctl.ini.backup", "doors64.ini.AbC123.tmp", "notes.txt"}));
    EXPECT_EQ(readFile(path), "[DATA]\nclosetime=600\n");
    ::close(fd);
    // Closing the only descriptor released the lock, so the same file that was spared above now
    // counts as abandoned.
    profile::removeLeftovers(path);
    EXPECT_FALSE(fs::exists(busy)) << "its writer has gone";
}
