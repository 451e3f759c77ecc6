// What the plugin's own settings load costs against the size of the file: it
// runs inside the library's entry routine, where the whole host waits. Twice
// the file takes about twice the time (under three times), up to the size
// limit; a file over it is not read at all and costs next to nothing. The
// least of seven loads counts, loads of the two sizes taking turns, so that
// both meet the same load on the machine. Not run under Valgrind (the label
// "cost"): the settings tests check the same code for memory errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "settings/settings.h"
#include "temp_dir.h"

namespace {

// A file of exactly `bytes` bytes: a [Panel] section of slot keys and, last,
// one binding, which only a read of the whole file finds.
std::string slotKeys(std::size_t bytes) {
    const std::string head = "[DATA]\r\nclosetime=600\r\n[Panel]\r\n";
    const std::string tail = "[Key]\r\nDoorL=A1\r\n";
    std::string text = head;
    while (text.size() + tail.size() + 12 <= bytes) text += "Moving=230\r\n";
    text += std::string(bytes - text.size() - tail.size() - 2, ';') + "\r\n";
    return text + tail;
}

double secondsToLoad(const std::string& path, const char* doorL) {
    Settings s{""};
    const std::clock_t start = std::clock();
    EXPECT_TRUE(s.tryLoad(path));
    const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(s.DoorL, doorL) << path;
    return took;
}

TEST(SettingsCost, TwiceTheFileTakesAboutTwiceTheTimeAndOneOverTheLimitNone) {
    const TempDir dir;
    const auto limit = static_cast<std::size_t>(profile::kMaxFileBytes);
    const std::string half = dir.file("half.ini"), full = dir.file("full.ini"),
                      over = dir.file("over.ini");
    writeFile(half, slotKeys(limit / 2));
    writeFile(full, slotKeys(limit));
    writeFile(over, slotKeys(limit + 1));
    ASSERT_EQ(std::filesystem::file_size(full), limit);
    ASSERT_EQ(std::filesystem::file_size(over), limit + 1);
    double a = 1e9, b = 1e9, c = 1e9;
    for (int round = 0; round < 7; ++round) {
        a = std::min(a, secondsToLoad(half, "A1"));
        b = std::min(b, secondsToLoad(full, "A1"));
        c = std::min(c, secondsToLoad(over, "D"));  // the default: nothing read
    }
    EXPECT_LT(b / a, 3.0) << a << " s for half the limit, " << b << " s at the limit";
    EXPECT_LT(c, b / 4) << c << " s over the limit, " << b << " s at it";
    EXPECT_EQ(std::filesystem::file_size(over), limit + 1) << "kept as it is";
    std::printf("loaded in %.4f s at half the limit, %.4f s at the limit, %.6f s over it\n", a, b,
                c);
}

}  // namespace
