/*
 * Checks the INI layer directly on strings in memory, without touching a file. Text is searched
 * with find, or with readKeys for many keys in one walk; parseInt turns a found value into a
 * number, and update returns the whole text with one key changed. The tests also hold these
 * against each other: readKeys must agree with find, and find must read back what update wrote.
 * UTF-16 files pass through decode before such a search and through encode after a change, so the
 * last test requires that pair to restore the original bytes.
 */
#include "ini/ini.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/encoding.h"
#include "ini/profile_text.h"

namespace {

// One search in a text given in full. A char pointer is enough here because none of these texts
// contains a zero byte.
struct FindCase {
    const char* text;
    const char* section;
    const char* key;
    // Nothing means that no usable line was found, while an empty string means a key with an empty
    // value. Callers need the difference, because find itself knows no fallback.
    std::optional<std::string> value;
};

}  // namespace

TEST(IniFind, ReadsValuesAsTheProfileFunctionsDo) {
    // The rows mix the line ends LF, CR LF, a lone CR and CR CR LF, since each must end a line
    // without leaving a CR in the value. The UTF-8 mark has to be skipped by find itself:
    // otherwise the first header would not start with '[' and its section would be lost.
    const FindCase cases[] = {
        {"[DATA]\nclosetime=600\n", "DATA", "closetime", "600"},
        {"[data]\nCLOSETIME=600\n", "DATA", "closetime", "600"},
        {"  [ DATA ]  \n  closetime  =  600  \n", "DATA", "closetime", "600"},
        {"[DATA]\r\nclosetime=600\r\nDIR=0\r\n", "DATA", "DIR", "0"},
        {"[DATA]\rclosetime=600\rDIR=0", "DATA", "DIR", "0"},
        {"[DATA]\r\nDIR=0\r\r\n", "DATA", "DIR", "0"},
        {"\xEF\xBB\xBF[Key]\nDoorL=A1", "Key", "DoorL", "A1"},
        {"[Key]\nDoorL=\"A1\"\n", "Key", "DoorL", "A1"},
        {"[Key]\nDoorL='A1'\n", "Key", "DoorL", "A1"},
        {"[Key]\nDoorL=\"A1'\n", "Key", "DoorL", "\"A1'"},
        {"[Key]\nDoorL=\"\n", "Key", "DoorL", "\""},
        {"[Key]\nDoorL= a b \n", "Key", "DoorL", "a b"},
        {"[Key]\nDoorL=x=y\n", "Key", "DoorL", "x=y"},
        {"[Key]\nDoorL=\n", "Key", "DoorL", ""},
        {"[Key]\n\tDoorL\t=\tA2\t\n", "Key", "DoorL", "A2"},
        {"[Key]\n;DoorL=A1\n", "Key", "DoorL", std::nullopt},
        {"[Key]\n  ; DoorL=A1\nDoorL=B1\n", "Key", "DoorL", "B1"},
        {"[Key]\nDoorL\n", "Key", "DoorL", std::nullopt},
        {"[Key]\nDoorR=A1\n", "Key", "DoorL", std::nullopt},
        {"[DATA]\nDoorL=A1\n", "Key", "DoorL", std::nullopt},
        {"DoorL=A1\n[Key]\n", "Key", "DoorL", std::nullopt},
        {"[Key]\nDoorL=A1\nDoorL=B1\n", "Key", "DoorL", "A1"},
        {"[Key]\nDoorR=F\n[Key]\nDoorL=B1\n", "Key", "DoorL", std::nullopt},
        {"[Key]\nDoorL=A1\n[Other]\nDoorC=E\n", "Key", "DoorC", std::nullopt},
        {"[Key\nDoorL=A1\n", "Key", "DoorL", std::nullopt},
        {"", "Key", "DoorL", std::nullopt},
    };
    for (const FindCase& c : cases) {
        const std::optional<std::string_view> got = ini::find(c.text, c.section, c.key);
        // Copied into a string so that both sides of the check have the same type, with "not
        // found" kept apart from an empty value.
        const std::optional<std::string> value =
            got ? std::optional<std::string>{std::string{*got}} : std::nullopt;
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// One walk for many keys finds what a search for each finds: the first
// section of a name only, the first key line of a name in it (a line without
// '=' hides a later one with it), nothing before the first header.
TEST(IniReadKeys, OneWalkFindsWhatEachSearchFinds) {
    // Each piece is a trap for a single walk: a key before any header, a second doorl, a DoorR
    // without '=' ahead of a proper one, an empty DIR, and second [key] and [DATA] sections whose
    // keys must not be found.
    const std::string text =
        "a=before\n[Key]\nDoorL=A1\ndoorl=A2\nDoorR\nDoorR=R\n[DATA]\nclosetime=0x10\n"
        "DIR=\n[key]\nDoorC=late\n[Panel]\nMoving = 238\n[DATA]\nDoorNum=9\n";
    // Optional because readKeys also has to handle a missing file, which is checked at the end.
    // The view refers to text, which must stay alive while it is used.
    const std::optional<std::string_view> file(text);
    // The entries are not in file order, and Panel/Moving is asked for twice, as text and as a
    // number, so one line must be able to serve several entries.
    std::vector<ini::KeyRead> entries{
        {"Key", "DoorL", false, 0, "x"},    {"KEY", "doorr", false, 0, "x"},
        {"Key", "DoorC", false, 0, "fb  "}, {"data", "closetime", true, 7, {}},
        {"DATA", "DIR", true, 7, {}},       {"DATA", "DoorNum", true, 7, {}},
        {"Panel", "Moving", false, 0, {}},  {"", "a", false, 0, "x"},
        {"Panel", "Moving", true, 7, {}},   {"Sound", "Depart", true, 7, {}},
    };
    // readKeys writes its results over the fallbacks, so the originals are kept for working out
    // what each entry should have become.
    const std::vector<ini::KeyRead> given = entries;
    ini::readKeys(file, entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ini::KeyRead& e = given[i];
        const std::optional<std::string_view> found = ini::find(text, e.section, e.key);
        // An integer entry keeps its fallback when the value is empty as well as when the key is
        // missing, so "DIR=" gives 7. A text entry takes the empty value as it is.
        if (e.isInt)
            EXPECT_EQ(entries[i].number,
                      found && !found->empty() ? ini::parseInt(*found) : e.number)
                << e.key;
        else
            EXPECT_EQ(entries[i].text, found ? *found : ini::textDefault(e.text)) << e.key;
    }
    // The loop only shows that two functions agree, and they could be wrong in the same way. These
    // fixed results tie both to the intended values.
    EXPECT_EQ(entries[0].text, "A1");
    EXPECT_EQ(entries[1].text, "x");  // "DoorR" without '=' came first
    EXPECT_EQ(entries[2].text, "fb");
    EXPECT_EQ(entries[3].number, 16);
    EXPECT_EQ(entries[4].number, 7);
    EXPECT_EQ(entries[5].number, 7);  // in the second [DATA]
    EXPECT_EQ(entries[6].text, "238");
    EXPECT_EQ(entries[7].text, "x");
    EXPECT_EQ(entries[8].number, 238);
    EXPECT_EQ(entries[9].number, 7);
    // No file: every fallback, a text's without its trailing spaces.
    std::vector<ini::KeyRead> none{{"Key", "DoorC", false, 0, "fb  "},
                                   {"DATA", "DIR", true, 5, {}}};
    // The fallbacks must be treated here just as they are for a key missing from a file that
    // exists.
    ini::readKeys(std::nullopt, none);
    EXPECT_EQ(none[0].text, "fb");
    EXPECT_EQ(none[1].number, 5);
}

TEST(IniParseInt, LeadingDigitsWithOptionalSign) {
    // Text without a leading number gives 0, since parseInt has no fallback to return. Overflow
    // keeps the low 32 bits: 4294967297 is two to the 32 plus 1, so it gives 1. 0xffffffff has all
    // 32 bits set and gives -1.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"5000", 5000},
        {"+7", 7},
        {"-12", -12},
        {"5000ms", 5000},
        {"abc", 0},
        {" 42", 42},
        {"0x10", 16},
        {"12 34", 12},
        {"-", 0},
        {"--5", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"4294967297", 1},
        {"007", 7},
        {"0b101", 5},
        {"0o17", 15},
        {"0X1A", 0},
        {"-0x10", -16},
        {"0xffffffff", -1},
        // Only the first 29 characters are read.
        {"99999999999999999999999999999", -1610612737},
        {"9999999999999999999999999999999999999999", -1610612737},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ini::parseInt(text), value) << text;
}

// The text before and after one change, both in full, so that a stray change to any other line
// fails the check.
struct UpdateCase {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(IniUpdate, ChangesOneKeyAndKeepsEveryOtherLine) {
    // A changed line keeps its indentation and the file's spelling of the name, but everything
    // after the name is replaced: "  dir = 0 ; note" becomes "  dir=1", as the note was part of
    // the value. A new key goes above the blank lines that end its section. Line ends follow the
    // file, with CR LF where it has none to copy, and a last line without an end gets one before
    // anything is added. A key line without '=' is completed rather than duplicated.
    const UpdateCase cases[] = {
        {"", "DATA", "DIR", "1", "[DATA]\r\nDIR=1\r\n"},
        {"[DATA]\nDIR=0\n", "DATA", "DIR", "1", "[DATA]\nDIR=1\n"},
        {"; mine\n[data]\n  dir = 0 ; note\nDoorNum=3\n", "DATA", "DIR", "1",
         "; mine\n[data]\n  dir=1\nDoorNum=3\n"},
        {"[DATA]\nDIR=0\n\n[Key]\nDoorL=D\n", "DATA", "closetime", "9",
         "[DATA]\nDIR=0\nclosetime=9\n\n[Key]\nDoorL=D\n"},
        {"[DATA]\r\nDIR=0\r\n", "Key", "DoorL", "A1", "[DATA]\r\nDIR=0\r\n[Key]\r\nDoorL=A1\r\n"},
        {"[DATA]\r\nDIR=0\r\n", "DATA", "DIR", "1", "[DATA]\r\nDIR=1\r\n"},
        {"[DATA]\nDIR=0", "DATA", "DoorNum", "4", "[DATA]\nDIR=0\nDoorNum=4\n"},
        {"[DATA]", "DATA", "DoorNum", "4", "[DATA]\r\nDoorNum=4\r\n"},
        {"x=1", "DATA", "DoorNum", "4", "x=1\r\n[DATA]\r\nDoorNum=4\r\n"},
        {"[Key]\nDoorL\n", "Key", "DoorL", "A1", "[Key]\nDoorL=A1\n"},
        {"\xEF\xBB\xBF[Key]\nDoorL=D\n", "key", "doorl", "E", "\xEF\xBB\xBF[Key]\nDoorL=E\n"},
    };
    for (const UpdateCase& c : cases) {
        const std::string after = ini::update(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << '"' << c.before << '"';
        // The written key must also be the one a search finds. Adding a second line below an
        // existing one would fail here, because the first wins.
        EXPECT_EQ(ini::find(after, c.section, c.key), std::optional<std::string_view>{c.value});
    }
}

// A UTF-16 file comes to the scanner as UTF-8 and goes back as the same
// bytes, so a write leaves every other character of it as it was.
TEST(IniEncoding, Utf16ComesAsUtf8AndGoesBackWhole) {
    using ini::Encoding;
    struct Case {
        const char* name;
        // Rows with zero bytes give their length, since a string built from the literal alone
        // would stop at the first zero.
        std::string file;
        Encoding encoding;
        // The UTF-8 form the scanner sees. Little-endian FC 00 is U+00FC and becomes C3 BC; the
        // pair D83D DE00 combines to U+1F600 and becomes the four bytes F0 9F 98 80.
        std::string text;
    } cases[] = {
        {"LE", std::string("\xFF\xFE[\0K\0]\0\n\0", 10), Encoding::utf16le, "[K]\n"},
        {"BE", std::string("\xFE\xFF\0[\0K\0]\0\n", 10), Encoding::utf16be, "[K]\n"},
        {"two-byte and three-byte characters", std::string("\xFF\xFE\xFC\0\x89\x30", 6),
         Encoding::utf16le, "\xC3\xBC\xE3\x82\x89"},
        {"a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Encoding::utf16le,
         "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", std::string("\xFF\xFE\x3D\xD8=\0", 6), Encoding::utf16le,
         "\xED\xA0\xBD="},
        {"a lone low surrogate", std::string("\xFE\xFF\xDE\x00", 4), Encoding::utf16be,
         "\xED\xB8\x80"},
        {"mark alone", "\xFF\xFE", Encoding::utf16le, ""},
        {"UTF-8 mark: left to the scanner", "\xEF\xBB\xBF[K]", Encoding::utf8, "\xEF\xBB\xBF[K]"},
        {"no mark: bytes", std::string("[\0K\0]\0", 6), Encoding::bytes,
         std::string("[\0K\0]\0", 6)},
        {"ANSI beyond ASCII", "caf\xE9", Encoding::bytes, "caf\xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini::encodingOf(c.file), c.encoding) << c.name;
        EXPECT_EQ(ini::decode(c.file), c.text) << c.name;
        // This is why a lone surrogate is decoded to three bytes of its own, D83D to ED A0 BD,
        // although strict UTF-8 does not allow them. With a replacement character instead, a write
        // would alter a part of the file it was not asked to touch.
        EXPECT_EQ(ini::encode(ini::decode(c.file), c.encoding), c.file) << c.name;
    }
    // An odd last byte is no character: the profile functions drop it too.
    EXPECT_EQ(ini::decode(std::string("\xFF\xFEK\0]", 5)), "K");
    // Bytes that are not UTF-8 go in as the characters of those numbers.
    EXPECT_EQ(ini::encode("A\xE9", Encoding::utf16le), std::string("\xFF\xFE"
                                                                   "A\0\xE9\0",
                                                                   6));
    // In this direction the trip is not exact: the single byte E9 goes in as U+00E9 and comes back
    // as its UTF-8 form, C3 A9.
    EXPECT_EQ(ini::decode(ini::encode("A\xE9", Encoding::utf16le)), "A\xC3\xA9");
    // Two-byte and four-byte characters both count as held, the latter because UTF-16 can store it
    // as a surrogate pair.
    EXPECT_TRUE(ini::utf16Holds("A\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_FALSE(ini::utf16Holds("A\xE9"));
    // Refused even though decode itself produces these bytes for a lone surrogate, so text that
    // came from decode can still fail this check.
    EXPECT_FALSE(ini::utf16Holds("\xED\xA0\xBD"));
    EXPECT_FALSE(ini::utf16Holds("\xC0\x80"));  // an overlong form
}
