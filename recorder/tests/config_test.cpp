// atsrec.ini as the proxy reads it.
#include "recorder/config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "abi/slots.h"
#include "ini/encoding.h"
#include "ini/profile_text.h"
#include "os/text_file.h"
#include "recorder/log.h"

namespace {

// ASCII text as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char ch : ascii) {
        out += bigEndian ? '\0' : ch;
        out += bigEndian ? ch : '\0';
    }
    return out;
}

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
    EXPECT_EQ(c.soundSlots, 0) << "not stated: the plugin's settings decide";
    EXPECT_EQ(c.bufferBytes, 128u << 10);
    ASSERT_EQ(c.warnings.size(), 3u);
    EXPECT_EQ(c.warnings[0], "atsrec.ini:5: MaxSizeMB takes 1 to 1048576, not \"0\"; kept 200");
    EXPECT_EQ(c.warnings[1],
              "atsrec.ini:8: SoundSlots takes 1 to 4096, not \"x\"; kept what the plugin's "
              "settings declare (161 without a declaration)");
    EXPECT_EQ(c.warnings[2], "atsrec.ini:10: not a KEY=VALUE line, ignored: \"no equals sign\"");
}

// The arrays recorded: atsrec.ini's where it states them, else the plugin's
// declaration (the least without one); a larger declaration than atsrec.ini's
// is logged, as its slots past atsrec.ini's go unrecorded.
TEST(ProxyConfig, ArraySizesFromAtsrecIniElseThePluginsDeclaration) {
    const struct {
        const char* ini;
        int declaredPanel, declaredSound;
        int panel, sound;
        std::vector<std::string> log;
    } cases[] = {
        {"", slot::kMinPanelSize, slot::kMinSoundSize, 239, 161, {}},
        {"", 256, 183, 256, 183, {}},
        {"PanelSlots=256\nSoundSlots=256\n",
         slot::kMinPanelSize,
         slot::kMinSoundSize,
         256,
         256,
         {}},
        {"PanelSlots=100\n",
         slot::kMinPanelSize,
         170,
         100,
         170,
         {"the plugin's settings declare 239 panel slots, atsrec.ini PanelSlots=100: slots from "
          "100 up are not recorded"}},
        {"SoundSlots=161\n",
         256,
         200,
         256,
         161,
         {"the plugin's settings declare 200 sound slots, atsrec.ini SoundSlots=161: slots from "
          "161 up are not recorded"}},
    };
    for (const auto& t : cases) {
        rec::Config c = rec::parseConfig(t.ini);
        EXPECT_EQ(rec::resolveArraySizes(c, t.declaredPanel, t.declaredSound), t.log) << t.ini;
        EXPECT_EQ(c.panelSlots, t.panel) << t.ini;
        EXPECT_EQ(c.soundSlots, t.sound) << t.ini;
    }
}

// The file is decoded as the proxy's readConfig decodes it, then split,
// commented and trimmed by the one INI scanner, so each key reads as the
// profile functions read it in [atsrec].
TEST(ProxyConfig, ReadsTheFileAsEveryOtherIniFileIsRead) {
    struct Case {
        const char* name;
        std::string file;
        std::string plugin;
        std::string folder;
        std::vector<std::string> warnings;
        bool inSection = true;  // the keys are in a whole [atsrec] section
    };
    const std::string both = "[atsrec]\r\nPlugin=p.dll\r\nFolder=out\r\n";
    const Case cases[] = {
        {"LF", "[atsrec]\nPlugin=p.dll\nFolder=out\n", "p.dll", "out", {}},
        {"CR LF", both, "p.dll", "out", {}},
        {"lone CR", "[atsrec]\rPlugin=p.dll\rFolder=out", "p.dll", "out", {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + both, "p.dll", "out", {}},
        {"UTF-16 LE", utf16(both, false), "p.dll", "out", {}},
        {"UTF-16 BE", utf16(both, true), "p.dll", "out", {}},
        {"blanks and quotes",
         "[atsrec]\n \tPlugin \t= \"my p.dll\" \t\n\t; Folder=x\n",
         "my p.dll",
         "recordings",
         {}},
        {"'#' is no comment",
         "[atsrec]\n#Folder=x\n# note\nPlugin=p.dll\n",
         "p.dll",
         "recordings",
         {"atsrec.ini:2: '#' does not start a comment (';' does), ignored: \"#Folder=x\"",
          "atsrec.ini:3: '#' does not start a comment (';' does), ignored: \"# note\""}},
        {"broken header",
         "[atsrec\nPlugin=p.dll\n",
         "p.dll",
         "recordings",
         {"atsrec.ini:1: not a KEY=VALUE line, ignored: \"[atsrec\""},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const os::DecodedText decoded = os::decodeText(c.file);
        ASSERT_TRUE(decoded.text) << decoded.error;
        const rec::Config config = rec::parseConfig(*decoded.text);
        EXPECT_EQ(config.plugin, c.plugin);
        EXPECT_EQ(config.folder, c.folder);
        EXPECT_EQ(config.warnings, c.warnings);
        const std::string text = ini::decode(c.file);
        if (c.inSection) {
            EXPECT_EQ(config.plugin, ini::readText(text, "atsrec", "Plugin", ""));
            EXPECT_EQ(config.folder, ini::readText(text, "atsrec", "Folder", "recordings"));
        }
    }
}

// Files written by hand or by scripts name their keys before any section,
// or add a line to override one above it.
TEST(ProxyConfig, TakesKeysWhateverTheSectionAndTheLastOfAName) {
    const rec::Config c =
        rec::parseConfig("Plugin=p.dll\n[other]\nFolder=out\n[atsrec]\nplugin=q.dll\n");
    EXPECT_EQ(c.plugin, "q.dll");
    EXPECT_EQ(c.folder, "out");
    EXPECT_TRUE(c.warnings.empty());
}

// What the log quotes of a bad line is short and printable, whatever the
// file holds; a file that is not text gets a few lines, not one per line.
TEST(ProxyConfig, QuotesAShortEscapedPrefixOfABadLine) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {std::string("\x7f"
                     "ELF\x02\x01\x00\x1b",
                     8),
         "\"\\x7fELF\\x02\\x01\\x00\\x1b\""},
        {"Fahrzeuge Z\xC3\xBCrich \xE8\xBB\x8A", "\"Fahrzeuge Z\xC3\xBCrich \xE8\xBB\x8A\""},
        {"broken \xC3 sequence \xE8\xBB", "\"broken \\xc3 sequence \\xe8\\xbb\""},
        {std::string(100, 'a'), "\"" + std::string(40, 'a') + "\"..."},
    };
    for (const Case& c : cases) EXPECT_EQ(rec::quoted(c.text), c.quoted) << c.text;

    std::string binary;
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 37) % 256);
    binary =
        "\x7f"
        "ELF" +
        binary;
    const rec::Config b = rec::parseConfig(binary);
    ASSERT_EQ(b.warnings.size(), 11u);
    EXPECT_NE(b.warnings.back().find("more lines not taken"), std::string::npos);
    for (const std::string& w : b.warnings) {
        EXPECT_LT(w.size(), 120u) << w;
        for (char ch : w) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << w;
    }
}

}  // namespace
