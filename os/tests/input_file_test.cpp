#include "os/input_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "os/tests/temp_folder.h"

namespace os {
namespace {

std::string errorOf(const std::filesystem::path& p, std::string_view what = "scenario") {
    const InputFile in = readInputFile(p, what);
    EXPECT_FALSE(in.bytes.has_value()) << p;
    return in.error;
}

TEST(InputFile, ReadsARegularFileWhole) {
    TempFolder dir("doorctl-input");
    const std::string text("run 1s\n\0tail\r\n", 14);
    std::ofstream(dir.path() / "a.scn", std::ios::binary) << text;
    const InputFile in = readInputFile(dir.path() / "a.scn", "scenario");
    ASSERT_TRUE(in.bytes.has_value()) << in.error;
    EXPECT_EQ(*in.bytes, text);
}

// Each refusal is one line that names the path and says what it is instead.
TEST(InputFile, RefusesWhatIsNoRegularFileOrTooBig) {
    TempFolder dir("doorctl-input");
    EXPECT_EQ(errorOf(dir.path(), "recording"),
              dir.path().string() + ": is a directory, not a recording");
    EXPECT_EQ(
        errorOf(dir.path() / "none.ini", "settings file"),
        (dir.path() / "none.ini").string() + ": cannot read the settings file (no such file)");

    // Sparse: the size is what counts, not what is on disk.
    const std::filesystem::path big = dir.path() / "big.scn";
    std::ofstream(big, std::ios::binary).put('x');
    std::filesystem::resize_file(big, kTextInputLimit + 1);
    EXPECT_EQ(errorOf(big), big.string() +
                                ": is 64.0 MB (67108865 bytes); a scenario may be at "
                                "most 64.0 MB (67108864 bytes)");
    std::filesystem::resize_file(big, kTextInputLimit);
    EXPECT_TRUE(readInputFile(big, "scenario").bytes.has_value());

    // Devices and FIFOs where the system has them: neither is read, so a
    // FIFO with no writer does not block and /dev/zero does not fill memory.
    if (std::filesystem::exists("/dev/zero")) {
        EXPECT_EQ(errorOf("/dev/zero"), "/dev/zero: is a character device, not a scenario");
    }
    const std::filesystem::path fifo = dir.path() / "fifo";
    if (std::system(("mkfifo '" + fifo.string() + "' 2>/dev/null").c_str()) == 0) {
        EXPECT_EQ(errorOf(fifo), fifo.string() + ": is a FIFO (named pipe), not a scenario");
    }
}

// A file changed between the moment its size is taken and its read, as
// another process could change it: cut short, grown, or written over at the
// same size. Each is an error that names the file, never the bytes that
// happened to be there; a file left alone reads whole as before.
TEST(InputFile, AFileChangedWhileItIsReadIsAnError) {
    TempFolder dir("doorctl-input");
    const std::filesystem::path file = dir.path() / "doorctl.ini";
    // 43 bytes, the last line a bad one: a cut after the first 21 loses it.
    const std::string text = "[DATA]\nclosetime=600\n[Key]\nDoorL=NoSuchKey\n";
    ASSERT_EQ(text.size(), 43u);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        std::string says;  // what the message says after "changed while being read ("
    };
    const Case cases[] = {
        {"cut short", [&](const std::filesystem::path& p) { std::filesystem::resize_file(p, 21); },
         "43 bytes when it was opened, 21 read, 21 bytes after"},
        {"grown",
         [&](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary | std::ios::app) << "DoorR=A2\n";
         },
         "43 bytes when it was opened, 44 read, 52 bytes after"},
        {"written over at its size",
         [&](const std::filesystem::path& p) {
             const auto before = std::filesystem::last_write_time(p);
             std::ofstream(p, std::ios::binary) << std::string(text.size(), ';');
             std::filesystem::last_write_time(p, before + std::chrono::seconds(10));
         },
         "written to while it was read"},
        {"removed", [&](const std::filesystem::path& p) { std::filesystem::remove(p); }, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << text;
        setBeforeReadHookForTests(c.change);
        const InputFile in = readInputFile(file, "settings file");
        setBeforeReadHookForTests({});
        EXPECT_FALSE(in.bytes.has_value()) << c.name;
        if (!c.says.empty()) {
            EXPECT_EQ(in.error, file.string() + ": changed while being read (" + c.says +
                                    "); read the settings file again once nothing writes it")
                << c.name;
        } else {
            EXPECT_EQ(in.error.rfind(file.string() + ": ", 0), 0u) << c.name << ": " << in.error;
        }
    }
    std::ofstream(file, std::ios::binary) << text;
    setBeforeReadHookForTests([](const std::filesystem::path&) {});
    const InputFile same = readInputFile(file, "settings file");
    setBeforeReadHookForTests({});
    ASSERT_TRUE(same.bytes.has_value()) << same.error;
    EXPECT_EQ(*same.bytes, text);
}

}  // namespace
}  // namespace os
