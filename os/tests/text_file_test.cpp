// Text files as their author's editor saved them, decoded to UTF-8.
#include "os/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "os/tests/temp_folder.h"

namespace {

// "ソ表\sub" in Shift_JIS: both letters end in 0x5C, the byte of '\'.
const std::string kSjisPath = "\x83\x5C\x95\x5C\x5Csub";
// E3 82 BD is U+30BD and E8 A1 A8 is U+8868, the two letters of kSjisPath. Of its three 0x5C bytes
// only the last may come out as a backslash.
const std::string kUtf8Path = "\xE3\x82\xBD\xE8\xA1\xA8\\sub";

// Text as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16(std::u16string_view text, bool bigEndian) {
    // The marks hold no zero byte, so a plain literal can start the string; the units after them
    // are added byte by byte because their high halves are often zero.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST(TextFile, EachEncodingGivesTheSameUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<unsigned> codePage;
        const char* encoding;
    };
    // Each row must decode to exactly these bytes: the CR LF is kept as it is, and no byte-order
    // mark is left in the text.
    const std::string utf8 = "Plugin=" + kUtf8Path + "\\doorctl.dll\r\n";
    const std::u16string wide = u"Plugin=\u30BD\u8868\\sub\\doorctl.dll\r\n";
    const Case cases[] = {
        {"UTF-8", utf8, std::nullopt, "UTF-8"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + utf8, std::nullopt, "UTF-8 with a byte-order mark"},
        {"UTF-16 LE", utf16(wide, false), std::nullopt, "UTF-16 LE"},
        {"UTF-16 BE", utf16(wide, true), std::nullopt, "UTF-16 BE"},
        {"Shift_JIS", "Plugin=" + kSjisPath + "\\doorctl.dll\r\n", 932u, "ANSI code page 932"},
        // UTF-8 is UTF-8 whatever the code page: its bytes say so.
        {"UTF-8 under 932", utf8, 932u, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const os::DecodedText d = os::decodeText(c.bytes, c.codePage);
        // A failed ASSERT leaves the whole test, so the next line does not read an empty optional;
        // the trace tells which row it was.
        ASSERT_TRUE(d.text) << d.error;
        EXPECT_EQ(*d.text, utf8);
        EXPECT_EQ(d.encoding, c.encoding);
    }
}

// A trail byte 0x5C belongs to its letter: the decoded text has exactly the
// one backslash the author typed, and the letters whole.
TEST(TextFile, AShiftJisTrailByte5CIsNoBackslash) {
    const os::DecodedText d = os::decodeText(kSjisPath, 932u);
    ASSERT_TRUE(d.text) << d.error;
    EXPECT_EQ(*d.text, kUtf8Path);
    EXPECT_EQ(std::count(d.text->begin(), d.text->end(), '\\'), 1);
    // Two letters of three bytes each put the backslash at offset 6.
    EXPECT_EQ(d.text->find('\\'), std::string("\xE3\x82\xBD\xE8\xA1\xA8").size());
}

TEST(TextFile, SurrogatePairsBecomeOneCharacter) {
    // U+1F683 is the pair D83D DE83. The letters around it show that the pair takes exactly two
    // units and nothing of its neighbours.
    const os::DecodedText le = os::decodeText(utf16(u"a\U0001F683b", false));
    ASSERT_TRUE(le.text) << le.error;
    // The literal is split because "\x83b" would be read as one longer hex escape.
    EXPECT_EQ(*le.text,
              "a\xF0\x9F\x9A\x83"
              "b");
    // Here the pair is the last thing in the file, which tries the bounds check for the second
    // half at its edge.
    const os::DecodedText be = os::decodeText(utf16(u"\U0001F683", true));
    ASSERT_TRUE(be.text) << be.error;
    EXPECT_EQ(*be.text, "\xF0\x9F\x9A\x83");
}

// What cannot be read is refused with the line it stops at, never passed on
// as bytes that would name another file.
TEST(TextFile, RefusesWhatItCannotDecodeAndSaysWhere) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<unsigned> codePage;
        // 0 means that no single line is to blame, as with an unknown code page.
        std::size_t line;
        const char* says;
    };
    const std::u16string lone = u"a\r\nb\r\n" + std::u16string(1, char16_t(0xD800)) + u"c";
    // The rows with neither mark nor code page expect a system whose ansiCodePage is
    // kUtf8CodePage, as on POSIX. In the row with the lead byte, 0x83 needs a trail byte, and a
    // line feed cannot be one.
    const Case cases[] = {
        {"Shift_JIS with no code page", "[atsrec]\r\nPlugin=" + kSjisPath + "\r\n", std::nullopt, 2,
         "byte 0x83 is not UTF-8, and the file starts with no byte-order mark; this system "
         "reads no ANSI code page: save the file as UTF-8"},
        {"a lead byte that ends its line", "Folder=ok\nPlugin=\x83\nx=\x83\x5C\n", 932u, 2,
         "neither UTF-8 nor text in the ANSI code page 932 (the file starts with no "
         "byte-order mark)"},
        {"lines ended by a lone CR", "a\rb\rPlugin=\x83\r", 932u, 3, "neither UTF-8"},
        {"an unknown code page", "Plugin=" + kSjisPath, 4242u, 0,
         "it is not UTF-8 and starts with no byte-order mark, and the ANSI code page 4242 is "
         "not known on this system"},
        {"not UTF-8 after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\n\n" +
             kSjisPath,
         932u, 3, "byte 0x83 is not UTF-8, though the file starts with UTF-8's byte-order mark"},
        {"a lone surrogate", utf16(lone, false), std::nullopt, 3,
         "UTF-16 LE (it starts with that byte-order mark), but the unit D800 at byte 14 is half "
         "a character with no other half"},
        {"a low surrogate first", utf16(std::u16string(1, char16_t(0xDC00)), true), std::nullopt, 1,
         "the unit DC00 at byte 2"},
        {"an odd byte at the end", utf16(u"ab", false) + "c", std::nullopt, 1,
         "UTF-16 LE (it starts with that byte-order mark), but it ends in half a character"},
        // A surrogate's 3-byte form and an overlong slash are not UTF-8.
        {"a surrogate in UTF-8", "x=\xED\xA0\x80", std::nullopt, 1, "byte 0xED is not UTF-8"},
        {"an overlong slash", "a\nb\xC0\xAF", std::nullopt, 2, "byte 0xC0 is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const os::DecodedText d = os::decodeText(c.bytes, c.codePage);
        // The message is evaluated only when the check fails, that is when there is a text to
        // print.
        EXPECT_FALSE(d.text) << *d.text;
        EXPECT_EQ(d.line, c.line);
        // A search and not a comparison, so a row may give just the telling part of the message.
        EXPECT_NE(d.error.find(c.says), std::string::npos) << d.error;
    }
}

TEST(TextFile, ReadsAFileAndNamesItInARefusal) {
    const os::TempFolder dir("doorctl-text-file");
    const std::filesystem::path file = dir.path() / "atsrec.ini";
    // The temporary stream closes at the end of this statement, so all 23 bytes are in the file
    // before it is read.
    std::ofstream(file, std::ios::binary) << "; note\nPlugin=" << kSjisPath << "\n";

    const os::DecodedText sjis = os::readTextFile(file, "settings file", 1024, 932u);
    ASSERT_TRUE(sjis.text) << sjis.error;
    EXPECT_EQ(*sjis.text, "; note\nPlugin=" + kUtf8Path + "\n");

    // The same file with no code page named: the first bad byte comes after "; note\n", hence the
    // ":2" behind the path.
    const os::DecodedText refused = os::readTextFile(file, "settings file", 1024);
    EXPECT_FALSE(refused.text);
    EXPECT_EQ(refused.error, file.string() +
                                 ":2: cannot read the settings file: byte 0x83 is not UTF-8, and "
                                 "the file starts with no byte-order mark; this system reads no "
                                 "ANSI code page: save the file as UTF-8");

    // The reader's own limits hold first.
    const os::DecodedText big = os::readTextFile(file, "settings file", 8, 932u);
    // 23 bytes against a limit of 8: the size refuses the file before any decoding, although code
    // page 932 could decode it.
    EXPECT_FALSE(big.text);
    EXPECT_NE(big.error.find("a settings file may be at most"), std::string::npos) << big.error;
}

}  // namespace
