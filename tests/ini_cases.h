// Settings-file cases on which our INI layer and the Windows profile
// functions must agree. The expected values are what KERNEL32 returns (as
// Wine 8 implements it). The table runs through the platform seam, so it
// checks KERNEL32 on Windows and our INI layer on a native build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One row of the whole-number table: the file is written out, one key is read from it, and the
// result must equal expected. The name is what a failing check prints, so it should say what is
// special about the file.
struct IntCase {
    const char* name;
    // Held as a string rather than a char pointer because the UTF-16 rows contain zero bytes, at
    // which a C string would end.
    std::string file;  // whole file, exact bytes
    const char* section;
    const char* key;
    // Rows where the key is absent or its value is blank name the constant itself, so the reader
    // must be given that same fallback. Text that is present but has no leading number expects 0
    // instead.
    std::int32_t expected;  // the fallback given is kIntFallback
};

// The same shape for text reads. No number is parsed, so the rows can pin down exactly which
// blanks, quotes and bytes of a value survive.
struct TextCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // An empty string here means that the key was found with nothing after its '='. Only a key
    // that is not found gives the fallback, unlike an integer read, where an empty value gives it
    // too.
    std::string expected;  // the fallback given is kTextFallback
};

// No row reaches 77 by parsing, so a result of 77 can only be the fallback and is not confused
// with the 0 that junk gives.
inline constexpr std::int32_t kIntFallback = 77;
// It has no trailing spaces, so the trimming that defaultCases covers cannot change it, and the
// text rows can expect it back as it stands.
inline const std::string kTextFallback = "fallback";

// ASCII text in UTF-16, little- or big-endian, as an editor saves it ("Unicode").
inline std::string utf16(const std::string& ascii, bool bigEndian) {
    // Each character becomes two bytes, one of them zero: 'K' (0x4B) gives 4B 00 in little-endian
    // order and 00 4B in big-endian order. This holds for ASCII only. The two UTF-8 bytes of an
    // accented letter would come out as two separate characters. No byte-order mark is added here,
    // because some rows need UTF-16 text without one.
    std::string out;
    for (const char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}
// The mark FF FE is the character U+FEFF with its low byte first. Adding it to a string is sound
// because the literal has no zero byte; the zeros come in through utf16, which appends them one by
// one.
inline std::string utf16le(const std::string& ascii) { return "\xFF\xFE" + utf16(ascii, false); }
// The same U+FEFF with its high byte first, so the order of the two mark bytes tells a reader the
// order of all the pairs that follow.
inline std::string utf16be(const std::string& ascii) { return "\xFE\xFF" + utf16(ascii, true); }

// The value goes in unquoted and unescaped, so a row can put blanks, quotes or a further '=' in
// front of the parser. dataLine("=5") makes the line "closetime==5": it splits at the first '=',
// the value is "=5", and that starts with no digit, so 0 is expected.
inline std::string dataLine(const std::string& value) {
    return "[DATA]\r\nclosetime=" + value + "\r\n";
}

// The rows fix the order of the steps: blanks are trimmed, one pair of matching quotes is taken
// off, an empty rest gives the fallback, and then a sign, a prefix and digits are read up to the
// first character that does not fit. So "42abc" gives 42, "1e3" gives 1 and "- 42" gives 0. The
// prefixes 0x, 0b and 0o count in lower case only: "0X1A" stops after its leading 0. A leading
// zero alone does not mean octal, so "017" is 17.
inline const std::vector<IntCase>& intCases() {
    // Large values keep their low 32 bits, read as signed. 2147483648 becomes INT32_MIN, and
    // 12345678901234567890 leaves 3944680146, which is -350287150. Twenty-nine nines leave
    // 2684354559, which is -1610612737. The row with forty nines expects the same number because
    // reading stops after 29 characters; if all forty counted, the result would be -1.
    static const std::vector<IntCase> cases = {
        {"plain", dataLine("42"), "DATA", "closetime", 42},
        {"negative", dataLine("-42"), "DATA", "closetime", -42},
        {"plus sign", dataLine("+42"), "DATA", "closetime", 42},
        {"blanks around", "[DATA]\n  closetime \t=\t 42  \n", "DATA", "closetime", 42},
        {"names in other case", "[data]\nCLOSETIME=42\n", "DATA", "closetime", 42},
        {"leading zero is decimal", dataLine("017"), "DATA", "closetime", 17},
        {"digits then junk", dataLine("42abc"), "DATA", "closetime", 42},
        {"fraction", dataLine("3.9"), "DATA", "closetime", 3},
        {"exponent", dataLine("1e3"), "DATA", "closetime", 1},
        {"two numbers", dataLine("12 34"), "DATA", "closetime", 12},
        {"junk only", dataLine("abc"), "DATA", "closetime", 0},
        {"sign only", dataLine("-"), "DATA", "closetime", 0},
        {"sign, blank, digits", dataLine("- 42"), "DATA", "closetime", 0},
        {"two signs", dataLine("--42"), "DATA", "closetime", 0},
        {"value starts with =", dataLine("=5"), "DATA", "closetime", 0},
        {"quoted", dataLine("\"42\""), "DATA", "closetime", 42},
        {"single-quoted negative", dataLine("'-42'"), "DATA", "closetime", -42},
        {"hex lower x", dataLine("0x1A"), "DATA", "closetime", 26},
        {"hex upper X", dataLine("0X1A"), "DATA", "closetime", 0},
        {"hex all ones", dataLine("0xFFFFFFFF"), "DATA", "closetime", -1},
        {"negative hex", dataLine("-0x10"), "DATA", "closetime", -16},
        {"hex prefix only", dataLine("0x"), "DATA", "closetime", 0},
        {"hex digits without prefix", dataLine("1A"), "DATA", "closetime", 1},
        {"binary prefix", dataLine("0b101"), "DATA", "closetime", 5},
        {"octal prefix", dataLine("0o17"), "DATA", "closetime", 15},
        {"largest int32", dataLine("2147483647"), "DATA", "closetime", 2147483647},
        {"smallest int32", dataLine("-2147483648"), "DATA", "closetime", INT32_MIN},
        {"one past int32 wraps", dataLine("2147483648"), "DATA", "closetime", INT32_MIN},
        {"two to the 32 wraps to 0", dataLine("4294967296"), "DATA", "closetime", 0},
        {"20 digits wrap", dataLine("12345678901234567890"), "DATA", "closetime", -350287150},
        {"29 digits wrap", dataLine(std::string(29, '9')), "DATA", "closetime", -1610612737},
        {"40 digits: only the first 29 count", dataLine(std::string(40, '9')), "DATA", "closetime",
         -1610612737},
        {"empty value", dataLine(""), "DATA", "closetime", kIntFallback},
        {"blank value", dataLine("   "), "DATA", "closetime", kIntFallback},
        {"empty quotes", dataLine("\"\""), "DATA", "closetime", kIntFallback},
        {"missing key", dataLine("42"), "DATA", "DoorNum", kIntFallback},
        {"missing section", dataLine("42"), "Key", "closetime", kIntFallback},
        {"commented out", "[DATA]\n;closetime=42\n", "DATA", "closetime", kIntFallback},
        {"duplicate key, first wins", "[DATA]\nclosetime=1\nclosetime=2\n", "DATA", "closetime", 1},
        {"line without =", "[DATA]\nclosetime\n", "DATA", "closetime", kIntFallback},
        {"UTF-16 LE with a byte-order mark", utf16le(dataLine("42")), "DATA", "closetime", 42},
        {"UTF-16 BE with a byte-order mark", utf16be(dataLine("-0x10")), "DATA", "closetime", -16},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + dataLine("42"), "DATA", "closetime", 42},
    };
    // The table lives until the program ends, so callers may keep the reference and the section
    // and key pointers of its rows.
    return cases;
}

// The text twin of dataLine, with the same raw paste and CR LF ends. Rows about other line ends,
// headers or comments spell out the whole file instead.
inline std::string keyLine(const std::string& value) { return "[Key]\r\nDoorL=" + value + "\r\n"; }

// Quotes come off only as a matching pair around the whole value: "A1' keeps both its marks, and a
// lone quote stays. Blanks inside the pair survive, those outside do not. A semicolon starts a
// comment only as the first non-blank character of a line, so "A1 ; left" is all value. The first
// match decides: a second [Key] section is not searched, and a line "DoorL" without '=' hides a
// proper DoorL line below it.
inline const std::vector<TextCase>& textCases() {
    // Built at the first call rather than at program start. Rows copy kTextFallback, and a test
    // body runs after that string has been constructed.
    static const std::vector<TextCase> cases = {
        {"plain", keyLine("A1"), "Key", "DoorL", "A1"},
        {"LF only", "[Key]\nDoorL=A1\n", "Key", "DoorL", "A1"},
        {"no line break at end", "[Key]\nDoorL=A1", "Key", "DoorL", "A1"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Key]\nDoorL=A1\n", "Key", "DoorL", "A1"},
        {"blanks around", "[Key]\n \t DoorL \t= \t A1 \t \n", "Key", "DoorL", "A1"},
        {"blank inside value kept", keyLine("A 1"), "Key", "DoorL", "A 1"},
        {"vertical tab and form feed around", "[Key]\n\vDoorL\f=\v A1 \f\n", "Key", "DoorL", "A1"},
        {"section name in other case", "[KEY]\nDoorL=A1\n", "Key", "DoorL", "A1"},
        {"key name in other case", "[Key]\ndoorl=A1\n", "Key", "DoorL", "A1"},
        {"value case kept", keyLine("aBc"), "Key", "DoorL", "aBc"},
        {"blanks inside section brackets", "[ Key ]\nDoorL=A1\n", "Key", "DoorL", "A1"},
        {"text after section bracket", "[Key] ; keys\nDoorL=A1\n", "Key", "DoorL", "A1"},
        {"double quotes", keyLine("\"A1\""), "Key", "DoorL", "A1"},
        {"single quotes", keyLine("'A1'"), "Key", "DoorL", "A1"},
        {"quotes keep inner blanks", keyLine("\" A1 \""), "Key", "DoorL", " A1 "},
        {"empty quotes", keyLine("\"\""), "Key", "DoorL", ""},
        {"lone quote", keyLine("\""), "Key", "DoorL", "\""},
        {"unmatched quotes", keyLine("\"A1'"), "Key", "DoorL", "\"A1'"},
        {"opening quote only", keyLine("\"A1"), "Key", "DoorL", "\"A1"},
        {"closing quote only", keyLine("A1\""), "Key", "DoorL", "A1\""},
        {"quotes inside", keyLine("A\"1\"B"), "Key", "DoorL", "A\"1\"B"},
        {"= inside value", keyLine("A=1"), "Key", "DoorL", "A=1"},
        {"semicolon after value kept", keyLine("A1 ; left"), "Key", "DoorL", "A1 ; left"},
        {"comment line", "[Key]\n;DoorL=A1\n", "Key", "DoorL", kTextFallback},
        {"indented comment line", "[Key]\n  ; DoorL=A1\n", "Key", "DoorL", kTextFallback},
        {"comment line then key", "[Key]\n;DoorL=A1\nDoorL=B2\n", "Key", "DoorL", "B2"},
        {"hash line is a key of another name", "[Key]\n#DoorL=A1\n", "Key", "DoorL", kTextFallback},
        {"key name with a blank inside", "[Key]\nDoor L=A1\n", "Key", "DoorL", kTextFallback},
        {"empty value", keyLine(""), "Key", "DoorL", ""},
        {"blank value", keyLine("   "), "Key", "DoorL", ""},
        {"line without =", "[Key]\nDoorL\n", "Key", "DoorL", kTextFallback},
        {"line without = before the key", "[Key]\nDoorL\nDoorL=A1\n", "Key", "DoorL",
         kTextFallback},
        {"duplicate key, first wins", "[Key]\nDoorL=A1\nDoorL=B2\n", "Key", "DoorL", "A1"},
        {"duplicate section, first wins", "[Key]\nDoorR=F\n[Key]\nDoorL=A1\n", "Key", "DoorL",
         kTextFallback},
        {"key in another section", "[DATA]\nDoorL=A1\n", "Key", "DoorL", kTextFallback},
        {"key before any section", "DoorL=A1\n[Key]\nDoorR=F\n", "Key", "DoorL", kTextFallback},
        {"blank lines in section", "[Key]\n\n\nDoorL=A1\n\n", "Key", "DoorL", "A1"},
        {"section header without ]", "[Key\nDoorL=A1\n", "Key", "DoorL", kTextFallback},
        {"missing key", keyLine("A1"), "Key", "DoorR", kTextFallback},
        {"missing section", keyLine("A1"), "DATA", "DoorL", kTextFallback},
        {"255 characters", keyLine(std::string(255, 'x')), "Key", "DoorL", std::string(255, 'x')},
        {"256 characters cut to 255", keyLine(std::string(256, 'x')), "Key", "DoorL",
         std::string(255, 'x')},
        {"1000 characters cut to 255", keyLine(std::string(1000, 'x')), "Key", "DoorL",
         std::string(255, 'x')},
        {"quoted, 300 inside, cut to 255", keyLine("\"" + std::string(300, 'x') + "\""), "Key",
         "DoorL", std::string(255, 'x')},
        // Exactly 255 inside quotes comes back one short under Wine 8: it cuts
        // the last character when the closing quote just misses the buffer.
        // That is Wine's own slip, so it is not a case here.
        {"quoted, 254 inside", keyLine("\"" + std::string(254, 'x') + "\""), "Key", "DoorL",
         std::string(254, 'x')},
        {"lone CR ends the file", "[Key]\nDoorL=A1\r", "Key", "DoorL", "A1"},
        {"lone CR between lines", "[Key]\rDoorL=A1\rDoorR=F\r", "Key", "DoorL", "A1"},
        {"CR before CRLF ends the line", "[Key]\r\nDoorL=A1\r\r\n", "Key", "DoorL", "A1"},
        // The encodings editors save in. A file that starts with a UTF-16
        // byte-order mark is read as UTF-16; one without a mark byte by byte.
        {"UTF-16 LE with a byte-order mark", utf16le(keyLine("A1")), "Key", "DoorL", "A1"},
        {"UTF-16 BE with a byte-order mark", utf16be(keyLine("A1")), "Key", "DoorL", "A1"},
        {"UTF-16 LE, LF lines and quotes", utf16le("[Key]\n DoorL = 'A 1' \n"), "Key", "DoorL",
         "A 1"},
        {"UTF-16 LE, a lone CR ends a line", utf16le("[Key]\rDoorL=A1\r"), "Key", "DoorL", "A1"},
        {"UTF-16 LE, first section and key win", utf16le("[Key]\nDoorL=A1\nDoorL=B2\n[Key]\n"),
         "Key", "DoorL", "A1"},
        {"UTF-16 LE, 300 characters cut to 255", utf16le(keyLine(std::string(300, 'x'))), "Key",
         "DoorL", std::string(255, 'x')},
        {"UTF-16 LE, missing key", utf16le(keyLine("A1")), "Key", "DoorR", kTextFallback},
        {"UTF-16 LE mark alone", "\xFF\xFE", "Key", "DoorL", kTextFallback},
        {"UTF-16 LE without a mark", utf16(keyLine("A1"), false), "Key", "DoorL", kTextFallback},
        {"UTF-16 BE without a mark", utf16(keyLine("A1"), true), "Key", "DoorL", kTextFallback},
        {"UTF-16 LE mark after the start", "[Key]\n" + utf16le("DoorL=A1\n"), "Key", "DoorL",
         kTextFallback},
        {"UTF-8 with a byte-order mark, CRLF", "\xEF\xBB\xBF" + keyLine("A1"), "Key", "DoorL",
         "A1"},
        {"UTF-8 without a mark, bytes beyond ASCII kept", keyLine("Z\xC3\xBCrich"), "Key", "DoorL",
         "Z\xC3\xBCrich"},
    };
    // Two limits are easy to miss. A value is cut to 255 characters after its quotes are off, so
    // 300 characters in quotes give 255 without the opening quote. In UTF-16 files the cut counts
    // characters, not bytes. And UTF-16 is recognised by a mark at the very start alone: without
    // one, the zero bytes between the letters keep "[Key]" from being seen as a header, and the
    // fallback comes back.
    return cases;
}

// A text read falls back on its default without the default's trailing
// spaces (never its first character); tabs stay.
struct DefaultCase {
    const char* name;
    // Empty can stand for "no file" because no row here needs an empty file; a table that needs
    // both must tell them apart, as WriteCase does.
    std::string file;  // empty: no file at all
    std::string fallback;
    // Differs from the fallback only by spaces cut from its end, except in the row whose key is
    // found.
    std::string expected;
};

// Rows have no section or key of their own: the test reads DoorL in [Key], so a row's file must be
// written with that key in mind. Cutting runs from the end and stops at the first character that
// is not a space. "D \t " loses one space and stops at the tab, leaving "D \t"; three spaces lose
// two, since the first character stays.
inline const std::vector<DefaultCase>& defaultCases() {
    static const std::vector<DefaultCase> cases = {
        {"trailing space dropped, no file", "", "D ", "D"},
        {"trailing spaces dropped, key missing", "[Key]\r\nDoorR=F\r\n", "D  ", "D"},
        {"only trailing spaces go", "", "D \t ", "D \t"},
        {"tab kept", "", "D\t", "D\t"},
        {"leading space kept", "", " D", " D"},
        {"all spaces leave one", "", "   ", " "},
        {"empty stays empty", "", "", ""},
        {"a found value is not the default", "[Key]\r\nDoorL=A1\r\n", "D ", "A1"},
    };
    return cases;
}

// What a write makes of a file that has no line end to copy: CR LF lines.
struct WriteCase {
    const char* name;
    // Optional, because a file that is absent and one that is there but empty are separate
    // starting points, although both must end as the same new file.
    std::optional<std::string> before;  // nothing: no file
    const char* section;
    const char* key;
    const char* text;
    // The complete file after the write, byte for byte, including any byte-order mark. In the
    // UTF-16 rows it is encoded like the file before.
    std::string after;
};

// The rows cover the three places a write can land: an existing key changes on its own line, a new
// key follows the last line of its section, and a new section goes to the end of the file. In
// UTF-16 files the added text must take the file's own byte order, or the file would hold two
// encodings at once.
inline const std::vector<WriteCase>& writeCases() {
    static const std::vector<WriteCase> cases = {
        {"new file", std::nullopt, "Key", "DoorL", "D", "[Key]\r\nDoorL=D\r\n"},
        {"empty file", std::string(), "Key", "DoorL", "D", "[Key]\r\nDoorL=D\r\n"},
        {"CRLF file", std::string("[Key]\r\nDoorR=F\r\n"), "Key", "DoorL", "D",
         "[Key]\r\nDoorR=F\r\nDoorL=D\r\n"},
        {"UTF-16 LE file stays UTF-16 LE", utf16le("[Key]\r\nDoorR=F\r\n"), "Key", "DoorL", "D",
         utf16le("[Key]\r\nDoorR=F\r\nDoorL=D\r\n")},
        {"UTF-16 BE file stays UTF-16 BE", utf16be("[Key]\r\nDoorR=F\r\n"), "Key", "DoorR", "D",
         utf16be("[Key]\r\nDoorR=D\r\n")},
        {"UTF-16 LE file, new section", utf16le("[Key]\r\nDoorR=F\r\n"), "DATA", "closetime", "600",
         utf16le("[Key]\r\nDoorR=F\r\n[DATA]\r\nclosetime=600\r\n")},
    };
    return cases;
}
