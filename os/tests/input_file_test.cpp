#include "os/input_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace os {
namespace {

// A fresh folder, removed with what is in it.
class TempFolder {
public:
    explicit TempFolder(const char* stem) {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                (std::string(stem) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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

}  // namespace
}  // namespace os
