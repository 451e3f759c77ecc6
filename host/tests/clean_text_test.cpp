/*
 * Checks byte-exact output of the text cleaners: printable escapes bytes that are control
 * characters or not valid UTF-8, jsonString quotes text as JSON on top of such escaping, and
 * controlName gives a control character's short name.
 */
#include "host/report/clean_text.h"

#include <gtest/gtest.h>

#include "host/report/json.h"

namespace host {
namespace {

TEST(CleanText, PrintableIsUtf8WithoutControlCharacters) {
    struct Case {
        // A view carries its own length, so the "a\0b" case keeps all three bytes; made from the
        // bare literal it would end at the NUL.
        std::string_view in;
        const char* out;
    } cases[] = {
        {"plain Zürich 車両 <&>\ttab", "plain Zürich 車両 <&>\ttab"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
        {"line\r\nnext", "line\\x0D\\x0Anext"},
        {"\xff\xfe", "\\xFF\\xFE"},                                   // never UTF-8
        {"\xc0\xaf", "\\xC0\\xAF"},                                   // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                          // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                 // past U+10FFFF
        {"cut \xe8\xbb", "cut \\xE8\\xBB"},                           // a sequence cut short
        {"\xc2\x85 next line", "\\xC2\\x85 next line"},               // C1 control
        {"\xef\xbf\xbe\xef\xbf\xbd", "\\xEF\\xBF\\xBE\xef\xbf\xbd"},  // U+FFFE, U+FFFD stays
        {"\xf0\x9f\x9a\x86", "\xf0\x9f\x9a\x86"},                     // four bytes, valid
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.out;
}

TEST(CleanText, JsonStringsAreValidUtf8) {
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    // Two escapings stack: the bad byte 0xFF becomes the four characters \xFF, whose backslash
    // JSON then doubles, while the valid pair C3 A9 passes unchanged.
    EXPECT_EQ(jsonString("\xff x \xc3\xa9"), "\"\\\\xFF x \xc3\xa9\"");
    EXPECT_EQ(jsonString("\xe8\xbb"), "\"\\\\xE8\\\\xBB\"");
}

TEST(CleanText, NamesControlCharacters) {
    EXPECT_EQ(controlName(0), "NUL");
    EXPECT_EQ(controlName(0x1b), "ESC");
    EXPECT_EQ(controlName(0x7f), "DEL");
    // A character that is no control character has an empty name.
    EXPECT_EQ(controlName('a'), "");
}

}  // namespace
}  // namespace host
