// atsrec.ini as the proxy reads it.
#include "recorder/config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The commented file that ships states every default, and nothing else.
TEST(ProxyConfig, TheShippedFileHoldsTheDefaults) {
    std::ifstream in(ATSREC_SHIPPED_INI, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const rec::Config c = rec::parseConfig(text.str());
    const rec::Config defaults;
    EXPECT_TRUE(c.warnings.empty()) << c.warnings.front();
    EXPECT_EQ(c.plugin, "doorctl.dll");
    EXPECT_EQ(c.folder, defaults.folder);
    EXPECT_EQ(c.maxBytes, defaults.maxBytes);
    EXPECT_EQ(c.capture, defaults.capture);
    EXPECT_EQ(c.panelSlots, defaults.panelSlots);
    EXPECT_EQ(c.soundSlots, defaults.soundSlots);
    EXPECT_EQ(c.bufferBytes, defaults.bufferBytes);
}

TEST(ProxyConfig, ReadsEachKeyAndKeepsTheDefaultForABadValue) {
    const rec::Config c = rec::parseConfig(
        "\xEF\xBB\xBF; comment\r\n[atsrec]\r\n plugin = sub\\my plugin.dll \r\nFOLDER=D:\\rec\r\n"
        "MaxSizeMB=0\r\nCapture= a.ini ,, ./b.ini\r\nPanelSlots=239\r\nSoundSlots=x\r\n"
        "BufferKB=128\r\nno equals sign\r\n");
    EXPECT_EQ(c.plugin, "sub\\my plugin.dll");
    EXPECT_EQ(c.folder, "D:\\rec");
    EXPECT_EQ(c.maxBytes, 200ull << 20);
    EXPECT_EQ(c.capture, (std::vector<std::string>{"a.ini", "./b.ini"}));
    EXPECT_EQ(c.panelSlots, 239);
    EXPECT_EQ(c.soundSlots, 256);
    EXPECT_EQ(c.bufferBytes, 128u << 10);
    ASSERT_EQ(c.warnings.size(), 3u);
    EXPECT_EQ(c.warnings[0], "atsrec.ini:5: MaxSizeMB takes 1 to 1048576, kept 200");
    EXPECT_EQ(c.warnings[1], "atsrec.ini:8: SoundSlots takes 1 to 4096, kept 256");
    EXPECT_EQ(c.warnings[2], "atsrec.ini:10: not a KEY=VALUE line, ignored");
}

}  // namespace
