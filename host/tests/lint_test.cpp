#include "host/lint/lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "abi/keys.h"
#include "host/commands.h"
#include "host/lint/nearest.h"
#include "host/load/temp_folder.h"
#include "ini/encoding.h"
#include "ini/profile_text.h"
#include "os/input_file.h"

namespace host {
namespace {

using S = LintFinding::Severity;

TEST(Lint, FindingsOnTheLineTheyConcern) {
    struct Case {
        const char* text;
        S severity;
        int line;
        const char* message;
    } cases[] = {
        {"[DATA]\nclosetime=5000ms\n", S::error, 2,
         "closetime = \"5000ms\" is not a plain decimal integer: the plugin reads it as 5000"},
        {"[DATA]\nDoorNum=abc\n", S::error, 2, "the plugin reads it as 0"},
        {"[DATA]\nDIR=4294967297\n", S::error, 2,
         "does not fit in 32 bits: the plugin reads it as 1"},
        {"[DATA]\nclosetime=0\n", S::warning, 2, "every closing ends at once"},
        {"[DATA]\nclosetime=0x10\n", S::error, 2,
         "is not a plain decimal integer: the plugin reads it as 16"},
        {"[DATA]\nclosetime=0000000000000000000000000005000\n", S::error, 2,
         "reads only the first 29, which give 50"},
        {"[DATA]\nDoorNum=-1\n", S::warning, 2, "random door openings never happen"},
        {"[DATA]\nDIR=2\n", S::note, 2, "DIR 2 counts as on (any value but 0 does)"},
        {"[DATA]\ndoorlock=-1\n", S::note, 2, "doorlock -1 counts as on (any value but 0 does)"},
        {"[DATA]\nclosetime=1\nclosetime=2\n", S::warning, 3,
         "duplicate closetime (first on line 2): only the first is read"},
        {"[DATA]\nclosetme=1\n", S::error, 2,
         "unknown key \"closetme\" in [DATA]: the plugin ignores it; did you mean \"closetime\"?"},
        {"[DATA]\nDoorL=D\n", S::error, 2, "DoorL belongs in [Key]"},
        {"[Keys]\nDoorL=D\n", S::error, 1, "unknown section [Keys]"},
        {"[atsrec]\nPlugin=doorctl.dll\n", S::error, 1, "[atsrec] is the recording proxy's"},
        {"[Key]\nDoorL=d\n", S::error, 2,
         "DoorL = \"d\" is not a key name, so the release left key does nothing: did you mean "
         "\"D\"?"},
        {"[Key]\nDoorR=\n", S::warning, 2, "DoorR is empty: the release right key does nothing"},
        {"[Key]\nReOpen=Z\n", S::note, 2, "re-opening is off"},
        {"[Key]\nDoorL=F\n", S::warning, 2, "DoorL and DoorR are both bound to key F"},
        {"[Key]\nDoorC=D\n", S::warning, 2, "it works as a toggle"},
        {"# comment?\n[DATA]\n", S::warning, 1, "'#' does not start a comment"},
        {"closetime=1\n", S::warning, 1, "line before any section header"},
        {"[DATA]\n[DATA]\nDIR=0\n", S::warning, 2, "second [DATA] section"},
        // Line ends and blanks as the reader sees them: a lone CR ends a line,
        // vertical tab and form feed are blanks.
        {"[DATA]\rclosetime=abc\r", S::error, 2, "closetime = \"abc\" is not a plain decimal"},
        {"[DATA]\r\nDIR=1\rDoorNum=x\r\n", S::error, 3, "DoorNum = \"x\""},
        {"[DATA]\n\vclosetime\f=\v0\n", S::warning, 2, "closetime 0: every closing ends"},
        {"[DATA]\nclosetime=\n", S::warning, 2,
         "closetime is empty: the plugin keeps the value it had"},
        {"[Key]\nDoorL=A1 ; left doors\n", S::error, 2,
         "the plugin reads everything after '=' as the value"},
        {"[DATA]\nclosetime=5000 ; ms\n", S::error, 2, "reads it as 5000 (the plugin reads"},
        // The inline comment is explained on every binding, at the weight of
        // what it does: re-opening off by mistake is a warning.
        {"[Key]\nDoorL=A1 ; left doors\n", S::error, 2, "did you mean \"A1\"?"},
        {"[Key]\nReOpen=C1 ; re-open\n", S::warning, 2,
         "ReOpen = \"C1 ; re-open\" names no key, so re-opening is off: did you mean \"C1\"? "
         "(the plugin reads everything after '=' as the value"},
        {"[Key]\nReOpen=c1\n", S::warning, 2, "so re-opening is off: did you mean \"C1\"?"},
        {"[Key]\nReOpen=Z ; off\n", S::note, 2, "re-opening is off (the plugin reads everything"},
        {"[Key]\nDoorL\nDoorL=A1\n", S::warning, 2, "reads no later DoorL line"},
        {"[Key]\nDoorL\nDoorL=A1\n", S::warning, 3, "duplicate DoorL (first on line 2)"},
        {"[Key]\nDoorL=F\n", S::warning, 2, "(with the defaults for keys not in this file)"},
    };
    for (const Case& c : cases) {
        const auto findings = lintSettings(c.text);
        bool found = false;
        for (const LintFinding& f : findings) {
            found = found || (f.severity == c.severity && f.line == c.line &&
                              f.message.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.text << "\nexpected: " << c.message << "\nfirst finding: "
                           << (findings.empty() ? "(none)" : findings.front().message);
    }
}

TEST(Lint, SaysDefaultsOnlyWhenKeysAreMissing) {
    const auto findings = lintSettings("[Key]\nDoorL=F\nDoorR=F\nDoorC=E\nDoorCar=G\nReOpen=Z\n");
    ASSERT_EQ(findings.size(), 2u);  // the shared key, and re-opening off
    EXPECT_EQ(findings[0].line, 3);
    EXPECT_NE(findings[0].message.find("DoorL and DoorR are both bound to key F: it releases"),
              std::string::npos)
        << findings[0].message;
}

TEST(Lint, JudgesTheValueTheReaderReturns) {
    // The first key of the first section; a lone CR ends a line; quotes go.
    const auto values =
        lintedValues("[Key]\rDoorL='A1'\rDoorL=B1\r[DATA]\rclosetime = 7\r[Key]\rDoorR=C1\r");
    const std::map<std::string_view, std::string> expected = {{"DoorL", "A1"}, {"closetime", "7"}};
    EXPECT_EQ(values, expected);
}

TEST(Lint, LongTextIsCutAt255) {
    const auto findings = lintSettings("[Key]\nDoorL=" + std::string(300, 'x') + "\n");
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().severity, S::error);
    EXPECT_NE(
        findings.front().message.find("300 characters long: the plugin reads only the first 255"),
        std::string::npos);
}

TEST(Lint, ReadsValuesAsThePluginDoes) {
    // Quotes, blanks, CRLF, a byte-order mark, case-insensitive names and ';'
    // comments are all fine for the plugin's reader, so nothing is reported.
    const auto findings = lintSettings(
        "\xEF\xBB\xBF; settings\r\n[data]\r\n  CloseTime = \"3000\"  "
        "\r\nDoorNum=+2\r\n[KEY]\r\ndoorl = 'A1'\r\nReOpen=B2\r\n");
    for (const LintFinding& f : findings) ADD_FAILURE() << f.line << ": " << f.message;
}

// A file of many bad lines lists the first findings and counts the rest
// exactly, by severity, in one finding each at the end.
TEST(Lint, ListsTheFirstFindingsAndCountsTheRest) {
    std::string text = "[DATA]\n";
    // An unknown section each time, and a second [Key] from the second on.
    for (int i = 0; i < 3000; ++i) text += "[Key]\n[Keys]\n";
    const std::vector<LintFinding> findings = lintSettings(text);
    ASSERT_EQ(findings.size(), kListedFindings + 2);
    int counts[3] = {};
    for (const LintFinding& f : findings) counts[f.severity] += f.count;
    EXPECT_EQ(counts[S::error], 3000);
    EXPECT_EQ(counts[S::warning], 2999);
    const LintFinding& errors = findings[kListedFindings];
    EXPECT_EQ(errors.severity, S::error);
    EXPECT_EQ(errors.line, 0);
    EXPECT_EQ(errors.message, "2500 more errors after the first 1000 findings, not listed");
    EXPECT_EQ(findings.back().message,
              "2499 more warnings after the first 1000 findings, not listed");
}

// The did-you-mean search: a word far longer than every name gets no hint
// (and no table of its length), a near one still does.
TEST(Lint, NearestNameHasALengthCutOff) {
    const std::string_view names[] = {"DoorL", "DoorR", "closetime"};
    EXPECT_EQ(nearestName("DoorK", names), "DoorL");
    EXPECT_EQ(nearestName("closetim", names), "closetime");
    EXPECT_EQ(nearestName("closetimexxx", names), "");
    EXPECT_EQ(nearestName(std::string(50'000'000, 'D'), names), "");
    // Every name at the least distance, a letter left out first.
    const std::string_view keys[] = {"DoorL", "DoorR", "DoorC", "DoorCar", "ReOpen"};
    EXPECT_EQ(nearestNames("DoorCr", keys),
              (std::vector<std::string>{"DoorCar", "DoorR", "DoorC"}));
    EXPECT_EQ(nearestNames("doorcar", keys), (std::vector<std::string>{"DoorCar"}));
    EXPECT_EQ(nearestNames("Reopem", keys), (std::vector<std::string>{"ReOpen"}));
    EXPECT_TRUE(nearestNames("closetime", keys).empty());
    const auto findings = lintSettings("[Key]\nDoorCr=G\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find("did you mean \"DoorCar\" or \"DoorR\" or \"DoorC\"?"),
              std::string::npos)
        << findings[0].message;
}

// A file saved in UTF-16 is judged by what the plugin reads from it, with the
// encoding named; a UTF-8 mark is named only where it changes what the plugin
// gets, for characters beyond ASCII in what it reads: a section name, a key
// name or a value, not a comment.
TEST(Lint, ReadsEachEncodingAsThePluginDoes) {
    const std::string text = "[DATA]\r\ncloseTime = 3000\r\n[Key]\r\nDoorL='A1'\r\nDoorR=a1\r\n";
    auto utf16 = [](const std::string& from, bool bigEndian) {
        return ini::encode(from, bigEndian ? ini::Encoding::utf16be : ini::Encoding::utf16le);
    };
    const std::string bom = "\xEF\xBB\xBF";
    // "door" in Japanese, UTF-8.
    const std::string door = "\xE3\x83\x89\xE3\x82\xA2";
    const std::string utf8WithMark =
        "the file is in UTF-8 with a byte-order mark (it starts with that byte-order mark); the "
        "plugin gets its characters beyond ASCII in the ANSI code page";
    const std::string utf8WithoutMark =
        "the file is in UTF-8 without a byte-order mark, which the plugin reads byte by byte: "
        "it gets its characters beyond ASCII as their bytes in the ANSI code page";
    const struct {
        std::string file;
        std::string named;    // empty: no note on the encoding
        std::string leading;  // the finding on a line put before `text`; empty: none
    } cases[] = {
        {utf16(text, false),
         "the file is in UTF-16 LE (it starts with that byte-order mark), and the "
         "plugin reads it so",
         ""},
        {utf16(text, true),
         "the file is in UTF-16 BE (it starts with that byte-order mark), and the "
         "plugin reads it so",
         ""},
        {utf16("[" + door + "]\r\n" + text, false),
         "the file is in UTF-16 LE (it starts with that byte-order mark); the plugin gets its "
         "characters beyond ASCII in the ANSI code page",
         "unknown section [" + door + "]"},
        {utf16("; " + door + "\r\n" + text, true),
         "the file is in UTF-16 BE (it starts with that byte-order mark), and the "
         "plugin reads it so",
         ""},
        {bom + text, "", ""},
        // Beyond ASCII in a section name, a key name or a value: named.
        {bom + "[Z\xC3\xBCrich]\r\n" + text, utf8WithMark, "unknown section [Zürich]"},
        {bom + "[Z]\r\n" + door + "=1\r\n" + text, utf8WithMark, "unknown section [Z]"},
        {text, "", ""},
        // Without a mark: named when it is UTF-8 beyond ASCII, not when its
        // bytes are no UTF-8 (ANSI's Latin-1 "ü").
        {"[Z]\r\nName=" + door + "\r\n" + text, utf8WithoutMark, "unknown section [Z]"},
        {"[Z\xFCrich]\r\n" + text, "", "unknown section [Z\xFCrich]"},
        // Beyond ASCII only in a comment, which the plugin never reads: no
        // note, marked or not (the packaged file's Japanese comment).
        {bom + "; Z\xC3\xBCrich\r\n" + text, "", ""},
        {"; " + door + "\r\n" + text, "", ""},
        {"; Z\xFCrich\r\n" + text, "", ""},
    };
    for (const auto& c : cases) {
        const std::vector<LintFinding> findings = lintSettings(c.file);
        std::size_t at = 0;
        if (!c.named.empty()) {
            ASSERT_FALSE(findings.empty()) << c.file;
            EXPECT_EQ(findings[0].severity, S::note);
            EXPECT_EQ(findings[0].line, 0);
            EXPECT_EQ(findings[0].message, c.named);
            at = 1;
        }
        // The lines put before the text are judged as they are.
        if (!c.leading.empty()) {
            ASSERT_GT(findings.size(), at) << c.file;
            EXPECT_NE(findings[at].message.find(c.leading), std::string::npos)
                << findings[at].message;
            ++at;
        }
        // The rest as for the plain file: DoorR's "a1" on its own line.
        ASSERT_EQ(findings.size(), at + 1) << c.file;
        const std::string read = ini::decode(c.file);
        EXPECT_EQ(findings[at].line,
                  1 + std::count(read.begin(), read.begin() + read.rfind("DoorR"), '\n'));
        EXPECT_NE(findings[at].message.find("DoorR = \"a1\" is not a key name"), std::string::npos)
            << findings[at].message;
        const auto values = lintedValues(c.file);
        EXPECT_EQ(values.at("closetime"), "3000");
        EXPECT_EQ(values.at("DoorL"), "A1");
    }
}

// UTF-16 without a mark: the plugin reads it byte by byte and finds no key,
// so the lint says that once, naming it, instead of judging its lines as
// bytes (at line numbers the file does not have).
TEST(Lint, UnmarkedUtf16IsNamedAsSuch) {
    const std::string text =
        "[DATA]\r\nclosetime=3000\r\ndoorlock=1\r\n[Key]\r\nDoorL=A1\r\nDoorR=F\r\n"
        "DoorC=E\r\nDoorCar=G\r\n; doors\r\n";
    for (const bool bigEndian : {false, true}) {
        std::string file;
        for (const char c : text) {
            file += bigEndian ? '\0' : c;
            file += bigEndian ? c : '\0';
        }
        const std::vector<LintFinding> findings = lintSettings(file);
        ASSERT_EQ(findings.size(), 1u) << bigEndian;
        EXPECT_EQ(findings[0].severity, S::error);
        EXPECT_EQ(findings[0].line, 0);
        EXPECT_EQ(findings[0].message,
                  std::string("the file is in ") + (bigEndian ? "UTF-16 BE" : "UTF-16 LE") +
                      " without a byte-order mark: the plugin reads it byte by byte and finds no "
                      "key in it, so every value is its default; save it as ANSI, or as UTF-16 "
                      "with a byte-order mark (Notepad's \"Unicode\")");
    }
    // Wide lines followed by lines of one byte per character: the plugin
    // finds the keys on those, so the lint judges them and says so.
    std::string mixed;
    for (const char c :
         std::string("[Key]\r\nDoorL=A1\r\nDoorR=F\r\n; saved by an editor in UTF-16\r\n"))
        mixed += {'\0', c};
    mixed += "[Key]\nDoorC=G\n[DATA]\nclosetime=x\n";
    const std::vector<LintFinding> partly = lintSettings(mixed);
    ASSERT_FALSE(partly.empty());
    EXPECT_EQ(partly[0].severity, S::error);
    EXPECT_EQ(partly[0].message,
              "the file is in UTF-16 BE without a byte-order mark: the plugin reads it byte by "
              "byte and finds only the keys on its lines of one byte per character, judged "
              "below; every other value is its default; save it as ANSI, or as UTF-16 with a "
              "byte-order mark (Notepad's \"Unicode\")");
    EXPECT_EQ(lintedValues(mixed).at("DoorC"), "G");
    EXPECT_TRUE(std::any_of(partly.begin(), partly.end(), [](const LintFinding& f) {
        return f.message.find("closetime") != std::string::npos;
    }));
    // Bytes with a zero here and there are no UTF-16.
    const char stray[] = "[DATA]\nclosetime=3000\n\0;x\n";
    for (const LintFinding& f : lintSettings(std::string(stray, sizeof stray - 1)))
        EXPECT_EQ(f.message.find("UTF-16"), std::string::npos) << f.message;
}

// A name, value or section typed in full-width forms (a Japanese input
// method's) is another name to the plugin, which finds no key or binding in
// it; the lint names the ASCII form meant. Each case as UTF-8 without a mark
// and as UTF-16 with one, which the reader turns into the same UTF-8.
TEST(Lint, FullWidthFormsAreNamedWithTheirAsciiForm) {
    const struct {
        const char* text;
        S severity;
        int line;
        const char* message;  // the whole finding on that line
    } cases[] = {
        {"[Key]\nＤｏｏｒＬ=D\n", S::error, 2,
         "unknown key \"ＤｏｏｒＬ\" in [Key]: it is the full-width form of DoorL, which the "
         "plugin does not read as DoorL; type DoorL"},
        {"[key]\nｄｏｏｒｃａｒ=G\n", S::error, 2,
         "unknown key \"ｄｏｏｒｃａｒ\" in [Key]: it is the full-width form of doorcar, which the "
         "plugin does not read as doorcar; type doorcar"},
        // An ideographic space after the name is part of it for the plugin.
        {"[Key]\nDoorL　=D\n", S::error, 2,
         "unknown key \"DoorL　\" in [Key]: it is DoorL with full-width forms, which the plugin "
         "does not read as DoorL; type DoorL"},
        {"[DATA]\nＤｏｏｒＬ=D\n", S::error, 2,
         "unknown key \"ＤｏｏｒＬ\" in [DATA]: it is the full-width form of DoorL, which the "
         "plugin does not read as DoorL; type DoorL; DoorL belongs in [Key]"},
        {"[Panel]\nＭｏｖｉｎｇ=12\n", S::error, 2,
         "unknown key \"Ｍｏｖｉｎｇ\" in [Panel]: it is the full-width form of Moving, which the "
         "plugin does not read as Moving; type Moving"},
        {"[Key]\nDoorL=Ｄ\n", S::error, 2,
         "DoorL = \"Ｄ\" is not a key name, so the release left key does nothing: it is the "
         "full-width form of D, which the plugin does not read as D; type D"},
        {"[Key]\nDoorR=Ａ１ ; right\n", S::error, 2,
         "DoorR = \"Ａ１ ; right\" is not a key name, so the release right key does nothing: it "
         "is the full-width form of A1, which the plugin does not read as A1; type A1 (the plugin "
         "reads everything after '=' as the value, the \";\" comment included: a comment needs a "
         "line of its own)"},
        // Re-opening off by a full-width slip is no choice: a warning.
        {"[Key]\nReOpen=Ｂ２\n", S::warning, 2,
         "ReOpen = \"Ｂ２\" names no key, so re-opening is off: it is the full-width form of B2, "
         "which the plugin does not read as B2; type B2"},
        {"[DATA]\nclosetime=５０００\n", S::error, 2,
         "closetime = \"５０００\" is not a plain decimal integer: the plugin reads it as 0; it is "
         "the full-width form of 5000, which the plugin does not read as 5000; type 5000"},
        {"[Panel]\nMoving=－１\n", S::error, 2,
         "Moving = \"－１\" is not a slot number: the plugin writes it to its default slot 238; "
         "it is the full-width form of -1, which the plugin does not read as -1; type -1"},
        {"[Sound]\nSlots=２５６\n", S::error, 2,
         "[Sound] Slots = \"２５６\" is not an array size (a whole number from 161, the least "
         "every host gives, to 256): the plugin takes the sound array to hold the least every "
         "host gives, 161 slots (0 to 160); it is the full-width form of 256, which the plugin "
         "does not read as 256; type 256"},
        // Sections: full-width inside ASCII brackets is an unknown section;
        // in full-width brackets the line is no header at all, wherever it is.
        {"[Ｋｅｙ]\nDoorL=D\n", S::error, 1,
         "unknown section [Ｋｅｙ]: it is the full-width form of [Key], which the plugin does not "
         "read as [Key]; type [Key]"},
        {"［Ｋｅｙ］\nDoorL=A1\n", S::error, 1,
         "\"［Ｋｅｙ］\" is not a section header: it is the full-width form of [Key], which the "
         "plugin does not read as [Key]; type [Key]"},
        {"［Ｋｅｙ］\nDoorL=A1\n", S::warning, 2, "line before any section header: ignored"},
        {"[Keys]\n［ＤＡＴＡ］\n", S::error, 2,
         "\"［ＤＡＴＡ］\" is not a section header: it is the full-width form of [DATA], which "
         "the plugin does not read as [DATA]; type [DATA]"},
        {"[DATA]\n［Key］\n", S::error, 2,
         "\"［Key］\" is not a section header: it is [Key] with full-width forms, which the "
         "plugin does not read as [Key]; type [Key]"},
        {"[Key］\n", S::warning, 1,
         "section header without ']' is not a section: the line is ignored; it is [Key] with "
         "full-width forms, which the plugin does not read as [Key]; type [Key]"},
        // A full-width '=' makes the line one name without a value.
        {"[Key]\nＤｏｏｒＬ＝Ｄ\n", S::error, 2,
         "\"ＤｏｏｒＬ＝Ｄ\" has no '=': it is the full-width form of DoorL=D, which the plugin "
         "does not read as DoorL=D; type DoorL=D"},
        // What folds to no known name keeps its finding as it was.
        {"[Key]\nＸ=D\n", S::error, 2, "unknown key \"Ｘ\" in [Key]: the plugin ignores it"},
        {"[Key]\nＤｏｏｒＬ\n", S::warning, 2, "\"ＤｏｏｒＬ\" has no '=': the line is ignored"},
        {"[Key]\nDoorL=Ｘ\n", S::error, 2,
         "DoorL = \"Ｘ\" is not a key name, so the release left key does nothing (key names: S, "
         "A1, A2, B1, B2, C1, C2, D to L)"},
        {"[Key]\nDoorL=Ｄア\n", S::error, 2,
         "DoorL = \"Ｄア\" is not a key name, so the release left key does nothing (key names: "
         "S, A1, A2, B1, B2, C1, C2, D to L)"},
    };
    for (const auto& c : cases) {
        for (const bool utf16 : {false, true}) {
            const std::string file =
                utf16 ? ini::encode(c.text, ini::Encoding::utf16le) : std::string(c.text);
            std::vector<std::string> onLine;
            for (const LintFinding& f : lintSettings(file)) {
                if (f.line == c.line && f.severity == c.severity) onLine.push_back(f.message);
            }
            EXPECT_NE(std::find(onLine.begin(), onLine.end(), c.message), onLine.end())
                << c.text << (utf16 ? " (UTF-16)" : "") << "\nexpected: " << c.message
                << "\ngot: " << (onLine.empty() ? "(none)" : onLine.front());
        }
    }
    // The plugin still reads the value as written, a binding of no key.
    const auto values = lintedValues("[Key]\nDoorL=Ｄ\n");
    EXPECT_EQ(values.at("DoorL"), "Ｄ");
    EXPECT_EQ(keyCodeOf(values.at("DoorL")), kNoKey);
}

// The same forms in Shift_JIS (code page 932), as an ANSI file on a Japanese
// system holds them; only a file read byte by byte can be Shift_JIS.
TEST(Lint, FullWidthFormsInShiftJisAreNamed) {
    const struct {
        const char* text;
        S severity;
        int line;
        const char* message;
    } cases[] = {
        // ＤｏｏｒＬ
        {"[Key]\n\x82\x63\x82\x8F\x82\x8F\x82\x92\x82\x6B=D\n", S::error, 2,
         "unknown key \"\x82\x63\x82\x8F\x82\x8F\x82\x92\x82\x6B\" in [Key]: it is the full-width "
         "form of DoorL in Shift_JIS, which the plugin does not read as DoorL; type DoorL"},
        // Ａ１, then ｄ (lower case: a letter of the second range)
        {"[Key]\nDoorL=\x82\x60\x82\x50\n", S::error, 2,
         "DoorL = \"\x82\x60\x82\x50\" is not a key name, so the release left key does nothing: "
         "it is the full-width form of A1 in Shift_JIS, which the plugin does not read as A1; "
         "type A1"},
        {"[key]\n\x82\x84oorL=D\n", S::error, 2,
         "unknown key \"\x82\x84oorL\" in [Key]: it is doorL with full-width forms in Shift_JIS, "
         "which the plugin does not read as doorL; type doorL"},
        // ［Ｋｅｙ］ and ５０００
        {"\x81\x6D\x82\x6A\x82\x85\x82\x99\x81\x6E\r\n", S::error, 1,
         "\"\x81\x6D\x82\x6A\x82\x85\x82\x99\x81\x6E\" is not a section header: it is the "
         "full-width form of [Key] in Shift_JIS, which the plugin does not read as [Key]; type "
         "[Key]"},
        {"[DATA]\nclosetime=\x82\x54\x82\x4F\x82\x4F\x82\x4F\n", S::error, 2,
         "closetime = \"\x82\x54\x82\x4F\x82\x4F\x82\x4F\" is not a plain decimal integer: the "
         "plugin reads it as 0; it is the full-width form of 5000 in Shift_JIS, which the plugin "
         "does not read as 5000; type 5000"},
        // A file marked UTF-8 is not Shift_JIS; nor is a double-byte
        // character that is no full-width form (ド).
        {"\xEF\xBB\xBF[Key]\nDoorL=\x82\x63\n", S::error, 2,
         "DoorL = \"\x82\x63\" is not a key name, so the release left key does nothing (key "
         "names: S, A1, A2, B1, B2, C1, C2, D to L)"},
        {"[Key]\nDoorL=\x82\x63\x83\x68\n", S::error, 2,
         "DoorL = \"\x82\x63\x83\x68\" is not a key name, so the release left key does nothing "
         "(key names: S, A1, A2, B1, B2, C1, C2, D to L)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> onLine;
        for (const LintFinding& f : lintSettings(c.text)) {
            if (f.line == c.line && f.severity == c.severity) onLine.push_back(f.message);
        }
        EXPECT_NE(std::find(onLine.begin(), onLine.end(), c.message), onLine.end())
            << c.text << "\nexpected: " << c.message
            << "\ngot: " << (onLine.empty() ? "(none)" : onLine.front());
    }
}

// What atshost lint prints of an author's value: the characters as written
// where they are UTF-8 (a UTF-16 file's too, which the reader turns into
// UTF-8), "\xNN" for bytes that are not (Shift_JIS here) and for control
// characters.
TEST(Lint, PrintsTheAuthorsTextWhereItIsUtf8) {
    const TempFolder folder("doorctl-lint-text");
    const struct {
        std::string file;
        const char* printed;
    } cases[] = {
        {"[Key]\nDoorL=Ｄ\n", "DoorL = \"Ｄ\" is not a key name"},
        {ini::encode("[Key]\r\nDoorL=Ｄ\r\n", ini::Encoding::utf16le),
         "DoorL = \"Ｄ\" is not a key name"},
        {"[Key]\nDoorL=\x82\x63\n",
         "DoorL = \"\\x82c\" is not a key name, so the release left key does nothing: it is the "
         "full-width form of D in Shift_JIS"},
        {"[Key]\nDoorL=Ｄ\x01\x7F\n", "DoorL = \"Ｄ\\x01\\x7F\" is not a key name"},
    };
    for (const auto& c : cases) {
        const std::string file = (folder.path() / "doorctl.ini").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
        testing::internal::CaptureStdout();
        const int status = lintCommand({file});
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1);
        EXPECT_NE(printed.find(file + ":2: error: " + c.printed), std::string::npos)
            << "expected: " << c.printed << "\nprinted: " << printed;
    }
}

// The same text by the file's encoding and the code page atshost reads an
// ANSI file in: a file that is neither marked nor UTF-8 is quoted as read in
// --code-page's (or no) code page, and a note says which; a mark or valid
// UTF-8 decides whatever the code page; a byte that is text in no way stays
// "\xNN".
TEST(Lint, QuotesTheAuthorsTextAsTheCodePageReadsIt) {
    const TempFolder folder("doorctl-lint-code-page");
    const std::string none;
    const std::string sjis = "Shift_JIS (code page 932), as a Windows of that ANSI code page";
    const std::string noPage =
        "its bytes beyond ASCII are quoted as \\xNN, no code page being given; --code-page N";
    const struct {
        std::string file;
        const char* codePage;  // nullptr: the system's (none natively)
        const char* printed;   // at line 2 (or 1, for a header)
        std::string note;      // at the whole file; `none` for no note
    } cases[] = {
        // Ｄ in Shift_JIS; ソ ends in 0x5C, no backslash; ドア is no key.
        {"[Key]\nDoorL=\x82\x63\n", "932",
         ":2: error: DoorL = \"Ｄ\" is not a key name, so the release left key does nothing: it "
         "is the full-width form of D in Shift_JIS",
         sjis},
        {"[Key]\nDoorL=\x83\x5C\n", "932", ":2: error: DoorL = \"ソ\" is not a key name", sjis},
        {"[Key]\n\x83\x68\x83\x41=D\n", "932", ":2: error: unknown key \"ドア\" in [Key]", sjis},
        {"[\x83\x68\x83\x41]\n", "932", ":1: error: unknown section [ドア]", sjis},
        // An umlaut in the code page of Western Windows.
        {"[Key]\nDoorL=\xDC\n", "1252", ":2: error: DoorL = \"Ü\" is not a key name",
         "Windows-1252 (code page 1252)"},
        // A lead byte with no trail byte it takes: the rest still decodes.
        {"[Key]\nDoorL=\x82 \x83\x5C\n", "932", ":2: error: DoorL = \"\\x82 ソ\" is not a key name",
         sjis},
        // No code page: the bytes, and what to do about them.
        {"[Key]\nDoorL=\x82\x63\n", nullptr, ":2: error: DoorL = \"\\x82c\" is not a key name",
         noPage},
        // A comment in Shift_JIS is quoted by no finding: nothing to say.
        {"; \x83\x68\x83\x41\n[Key]\nDoorL=Z\n", "932",
         ":3: error: DoorL = \"Z\" is not a key name", none},
        // Marked or UTF-8: the code page plays no part.
        {"[Key]\nDoorL=Ｄ\n", "932", ":2: error: DoorL = \"Ｄ\" is not a key name", none},
        {ini::encode("[Key]\r\nDoorL=ソ\r\n", ini::Encoding::utf16le), "932",
         ":2: error: DoorL = \"ソ\" is not a key name", none},
        {"\xEF\xBB\xBF[Key]\nDoorL=\x82\x63\n", "932",
         ":2: error: DoorL = \"\\x82c\" is not a key name", none},
    };
    for (const auto& c : cases) {
        const std::string file = (folder.path() / "doorctl.ini").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
        Args args = {file};
        if (c.codePage != nullptr) args.insert(args.end(), {"--code-page", c.codePage});
        testing::internal::CaptureStdout();
        const int status = lintCommand(args);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1) << printed;
        EXPECT_NE(printed.find(file + c.printed), std::string::npos)
            << "expected: " << c.printed << "\nprinted: " << printed;
        const std::string head = file +
                                 ": note: the file is not UTF-8 and starts with no "
                                 "byte-order mark: ";
        if (c.note.empty()) {
            EXPECT_EQ(printed.find(head), std::string::npos) << printed;
        } else {
            EXPECT_NE(printed.find(head), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.note), std::string::npos)
                << "expected: " << c.note << "\nprinted: " << printed;
        }
    }
}

// The plugin reads no settings file above its limit, so neither does the
// lint judge one by its lines: one error on the file, naming the limit. A
// file at the limit is judged as usual.
TEST(Lint, AFileAboveThePluginsLimitIsAnError) {
    const std::string head = "[DATA]\nclosetime=600\n;";
    const std::size_t limit = static_cast<std::size_t>(ini::kMaxFileBytes);
    const std::string at = head + std::string(limit - head.size() - 1, 'x') + "\n";
    ASSERT_EQ(at.size(), limit);
    EXPECT_TRUE(lintSettings(at).empty());
    const std::vector<LintFinding> over = lintSettings(at + "\n");
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].severity, S::error);
    EXPECT_EQ(over[0].line, 0);
    EXPECT_EQ(over[0].message,
              "the file is 262145 bytes, more than the plugin reads (at most 256 KiB, 262144 "
              "bytes): it reads no key of it and never rewrites it, so the values in effect "
              "before it (the defaults) hold");
}

// A settings file cut while the lint reads it: the lost tail held the bad
// line, and what was read is no file at all. Exit 2 with the file named,
// never "0 errors".
TEST(Lint, AFileCutWhileItIsReadIsNoCleanResult) {
    const TempFolder folder("doorctl-lint-cut");
    const std::string file = (folder.path() / "doorctl.ini").string();
    std::ofstream(file, std::ios::binary) << "[DATA]\nclosetime=600\n[Key]\nDoorL=NoSuchKey\n";
    EXPECT_EQ(lintCommand({file}), 1) << "the whole file has its error";
    os::setBeforeReadHookForTests(
        [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 21); });
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = lintCommand({file});
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    os::setBeforeReadHookForTests({});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(said, file +
                        ": changed while being read (43 bytes when it was opened, 21 read, 21 "
                        "bytes after); read the settings file again once nothing writes it\n");
}

}  // namespace
}  // namespace host
