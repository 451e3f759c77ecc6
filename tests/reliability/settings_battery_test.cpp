// Odd settings files: what each one loads as, and that a write into it keeps
// every other byte and every other value.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/line_change.h"
#include "ini/ini.h"
#include "platform/profile.h"
#include "reliability_fixture.h"

#ifndef DOORCTL_KERNEL32_PROFILE
#define DOORCTL_KERNEL32_PROFILE 0
#endif

namespace {

using namespace std::string_literals;

// The Windows build reads and writes through the KERNEL32 profile functions:
// they read a few odd files differently, and rewrite the whole file in their
// own layout, so there only the values are compared, not the bytes.
constexpr bool kKernel32 = DOORCTL_KERNEL32_PROFILE != 0;

struct Values {
    std::int32_t closetime = 5000;
    std::int32_t doorlock = 1;
    std::int32_t DoorNum = 3;
    std::int32_t DIR = 1;
    std::string DoorL = "D";
    std::string DoorR = "F";
    std::string DoorC = "E";
    std::string DoorCar = "G";
    std::string ReOpen = "Z";
};

void expectValues(const Values& want, const std::string& context) {
    const Settings& s = settings();
    EXPECT_EQ(s.closetime, want.closetime) << context;
    EXPECT_EQ(s.doorlock, want.doorlock) << context;
    EXPECT_EQ(s.DoorNum, want.DoorNum) << context;
    EXPECT_EQ(s.DIR, want.DIR) << context;
    EXPECT_EQ(s.DoorL, want.DoorL) << context;
    EXPECT_EQ(s.DoorR, want.DoorR) << context;
    EXPECT_EQ(s.DoorC, want.DoorC) << context;
    EXPECT_EQ(s.DoorCar, want.DoorCar) << context;
    EXPECT_EQ(s.ReOpen, want.ReOpen) << context;
}

// `after` differs from `before` only inside one line, or by text put in at
// one place holding at most three line breaks (a line end, a header, a key).
void expectOnlyOneLineTouched(const std::string& before, const std::string& after) {
    const LineChange change = lineChange(before, after);
    EXPECT_EQ(change.endsBefore, 0u) << "lines lost";
    EXPECT_LE(change.endsAfter, 3u) << "more than a key was added";
}

struct FileCase {
    const char* name;
    std::string text;
    Values loaded;
    // The file after DoorNum=9 is written into it, where it is short enough to spell out.
    std::optional<std::string> afterWrite;
    // What the KERNEL32 profile functions read, where it differs.
    std::optional<Values> loadedByKernel32 = std::nullopt;

    const Values& expected() const {
        return kKernel32 && loadedByKernel32 ? *loadedByKernel32 : loaded;
    }
};

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

std::vector<FileCase> fileCases(bool withTheLargeFile) {
    std::vector<FileCase> cases;
    cases.push_back({"empty file", "", {}, "[DATA]\r\nDoorNum=9\r\n"});
    if (withTheLargeFile) {
        // 200 KB of comments inside [DATA], near the size limit: the new key
        // goes after them.
        const std::string filler =
            repeat("; a comment line that pads the file out near the limit\n", 3700);
        std::string text = "[DATA]\nclosetime=600\n" + filler + "[Key]\nDoorL=A1\n";
        std::string after = "[DATA]\nclosetime=600\n" + filler + "DoorNum=9\n[Key]\nDoorL=A1\n";
        cases.push_back({"200 KB of text",
                         std::move(text),
                         {.closetime = 600, .DoorL = "A1"},
                         std::move(after)});
    }
    {
        const std::string mb(100 << 10, 'x');
        cases.push_back({"a line of 100 KB as a value and as a comment",
                         "[Key]\nDoorL=" + mb + "\n;" + mb + "\nDoorR=A2\n",
                         {.DoorL = mb.substr(0, 255), .DoorR = "A2"},
                         "[Key]\nDoorL=" + mb + "\n;" + mb + "\nDoorR=A2\n[DATA]\nDoorNum=9\n"});
    }
    cases.push_back({"NUL bytes are ordinary bytes",
                     "[DATA]\nclosetime=12\0"
                     "34\nDIR=0\n[Key]\nDoorL=A\0B\n\0\0\n"s,
                     {.closetime = 12, .DIR = 0, .DoorL = "A\0B"s},
                     "[DATA]\nclosetime=12\0"
                     "34\nDIR=0\nDoorNum=9\n[Key]\nDoorL=A\0B\n\0\0\n"s,
                     // KERNEL32 ends a text at a NUL byte.
                     Values{.closetime = 12, .DIR = 0, .DoorL = "A"}});
    cases.push_back({"UTF-8 byte-order mark",
                     "\xEF\xBB\xBF[DATA]\nclosetime=600\n",
                     {.closetime = 600},
                     "\xEF\xBB\xBF[DATA]\nclosetime=600\nDoorNum=9\n"});
    cases.push_back({"CRLF",
                     "[DATA]\r\nclosetime=600\r\nDIR=0\r\n[Key]\r\nDoorL=A1\r\n",
                     {.closetime = 600, .DIR = 0, .DoorL = "A1"},
                     "[DATA]\r\nclosetime=600\r\nDIR=0\r\nDoorNum=9\r\n[Key]\r\nDoorL=A1\r\n"});
    // A lone CR ends a line, as KERNEL32 reads it; new lines end like the first.
    cases.push_back({"lone CR",
                     "[DATA]\rclosetime=600\r[Key]\rDoorL=A1\r",
                     {.closetime = 600, .DoorL = "A1"},
                     "[DATA]\rclosetime=600\rDoorNum=9\r[Key]\rDoorL=A1\r"});
    cases.push_back({"CR before CRLF ends the line",
                     "[Key]\r\nDoorL=A1\r\r\n",
                     {.DoorL = "A1"},
                     "[Key]\r\nDoorL=A1\r\r\n[DATA]\r\nDoorNum=9\r\n"});
    // Found by the fuzzer: a CRLF file whose last line ends in a lone CR. That
    // CR already ends the line, so nothing may push it into the value (the
    // re-open binding would be lost).
    cases.push_back({"lone CR at the end of a CRLF file",
                     "[Key]\r\nDoorL=A1\r\nReOpen=B2\r",
                     {.DoorL = "A1", .ReOpen = "B2"},
                     "[Key]\r\nDoorL=A1\r\nReOpen=B2\r[DATA]\r\nDoorNum=9\r\n"});
    cases.push_back({"lines without =",
                     "[DATA]\nclosetime\ngarbage line\nDoorNum\t= 4 ; four\nDIR=0\n",
                     {.DoorNum = 4, .DIR = 0},
                     "[DATA]\nclosetime\ngarbage line\nDoorNum=9\nDIR=0\n"});
    cases.push_back({"unterminated [section",
                     "[Key]\nDoorL=A1\n[DATA\nclosetime=600\n",
                     {.DoorL = "A1"},
                     "[Key]\nDoorL=A1\n[DATA\nclosetime=600\n[DATA]\nDoorNum=9\n"});
    cases.push_back({"keys before any section",
                     "closetime=600\nDoorL=A1\n[DATA]\nDIR=0\n",
                     {.DIR = 0},
                     "closetime=600\nDoorL=A1\n[DATA]\nDIR=0\nDoorNum=9\n"});
    cases.push_back({"x=;y is a value, ;x=y a comment",
                     "[Key]\nDoorL=;A1\n;DoorR=A2\n x = ; y\n",
                     {.DoorL = ";A1"},
                     "[Key]\nDoorL=;A1\n;DoorR=A2\n x = ; y\n[DATA]\nDoorNum=9\n"});
    cases.push_back(
        {"tabs around everything",
         "\t[\tDATA\t]\t\n\tclosetime\t=\t600\t\n\t\n[Key]\nDoorL=\t'A1'\t\n",
         {.closetime = 600, .DoorL = "A1"},
         "\t[\tDATA\t]\t\n\tclosetime\t=\t600\t\nDoorNum=9\n\t\n[Key]\nDoorL=\t'A1'\t\n"});
    cases.push_back({"invalid UTF-8",
                     "[Key]\nDoorL=\xFF\xFE\xC3\n[D\xE9TA]\nclosetime=1\n",
                     {.DoorL = "\xFF\xFE\xC3"},
                     "[Key]\nDoorL=\xFF\xFE\xC3\n[D\xE9TA]\nclosetime=1\n[DATA]\nDoorNum=9\n"});
    cases.push_back({"no newline at the end",
                     "[DATA]\nclosetime=600",
                     {.closetime = 600},
                     "[DATA]\nclosetime=600\nDoorNum=9\n"});
    cases.push_back({"no newline at the end of a CRLF file",
                     "[DATA]\r\nclosetime=600",
                     {.closetime = 600},
                     "[DATA]\r\nclosetime=600\r\nDoorNum=9\r\n"});
    // Only the first section of a name counts, and in it the first key.
    cases.push_back(
        {"duplicate sections and keys",
         "[DATA]\nclosetime=600\nclosetime=700\n[Key]\nDoorL=A1\n[data]\nclosetime=800\nDIR=0\n"
         "[KEY]\nDoorL=A2\nDoorR=B1\n",
         {.closetime = 600, .DoorL = "A1"},
         "[DATA]\nclosetime=600\nclosetime=700\nDoorNum=9\n[Key]\nDoorL=A1\n[data]\nclosetime=800\n"
         "DIR=0\n[KEY]\nDoorL=A2\nDoorR=B1\n"});
    cases.push_back({"empty and blank values",
                     "[DATA]\nclosetime=\nDIR= \t\n[Key]\nDoorL=\nDoorR=  \n",
                     {.DoorL = "", .DoorR = ""},
                     std::nullopt});
    cases.push_back({"quotes",
                     "[Key]\nDoorL=\"A1\"\nDoorR='A2\nDoorC=\"'B1'\"\nDoorCar=\"\"\n",
                     {.DoorL = "A1", .DoorR = "'A2", .DoorC = "'B1'", .DoorCar = ""},
                     std::nullopt});
    cases.push_back({"names in any letter case",
                     "[data]\nCLOSETIME=600\nDoorLock=0\n[KEY]\ndoorl=A1\nreopen=B2\n",
                     {.closetime = 600, .doorlock = 0, .DoorL = "A1", .ReOpen = "B2"},
                     "[data]\nCLOSETIME=600\nDoorLock=0\nDoorNum=9\n[KEY]\ndoorl=A1\nreopen=B2\n"});
    cases.push_back({"only the byte-order mark",
                     "\xEF\xBB\xBF",
                     {},
                     "\xEF\xBB\xBF\r\n[DATA]\r\nDoorNum=9\r\n"});
    return cases;
}

using SettingsBattery = Reliability;

TEST_F(SettingsBattery, EachOddFileLoadsAsExpectedAndAWriteLosesNothing) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    for (const FileCase& c : fileCases(true)) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.text);
        settings().setDefaults();
        ASSERT_TRUE(settings().tryLoad(path));
        expectValues(c.expected(), "load");

        profile::writeText(path, "DATA", "DoorNum", "9");
        const std::string after = readFile(path);
        if (!kKernel32) {
            expectOnlyOneLineTouched(c.text, after);
            if (c.afterWrite) {
                EXPECT_EQ(after.size(), c.afterWrite->size());
                EXPECT_TRUE(after == *c.afterWrite) << "file after the write differs";
            }
        }
        Values reread = c.expected();
        reread.DoorNum = 9;
        settings().setDefaults();
        ASSERT_TRUE(settings().tryLoad(path));
        expectValues(reread, "re-read");
    }
}

TEST_F(SettingsBattery, IntegersReadAsTheProfileFunctionReadsThemWrappingAt32Bits) {
    struct Row {
        const char* text;
        std::int32_t value;
        std::optional<std::int32_t> kernel32 = std::nullopt;  // where it reads otherwise
    };
    const Row rows[] = {
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 2147483647},
        {"99999999999999999999", 1661992959},
        {"+600", 600},
        {"  -42abc", -42},
        {"0x1F", 31},  // hexadecimal after 0x, as KERNEL32 reads it
        {"abc", 0},
        {"-", 0},
        {"1e3", 1},
        {"\t7\t", 7},
    };
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeFile(path, "[DATA]\nclosetime="s + row.text + "\n");
        settings().setDefaults();
        ASSERT_TRUE(settings().tryLoad(path));
        EXPECT_EQ(settings().closetime, kKernel32 && row.kernel32 ? *row.kernel32 : row.value);
        if (!kKernel32) {
            EXPECT_EQ(ini::parseInt(row.text), row.value);
        }
    }
}

TEST_F(SettingsBattery, TextsOfAnyLengthAreCutTo255OnReadAndKeptWholeInTheFile) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    for (const std::size_t length : {254u, 255u, 256u, 10000u}) {
        SCOPED_TRACE(length);
        std::string value(length, 'v');
        value.front() = 'A';
        value.back() = 'Z';
        writeFile(path, "[Key]\nDoorL=" + value + "\nDoorR=A2\n");
        settings().setDefaults();
        ASSERT_TRUE(settings().tryLoad(path));
        EXPECT_EQ(settings().DoorL, value.substr(0, 255));
        EXPECT_EQ(settings().DoorR, "A2");

        // Written as it is, whatever its length; read back cut.
        profile::writeText(path, "Key", "DoorC", value);
        const std::string after = readFile(path);
        if (kKernel32) {
            EXPECT_NE(after.find("DoorC=" + value), std::string::npos);
        } else {
            EXPECT_EQ(after, "[Key]\nDoorL=" + value + "\nDoorR=A2\nDoorC=" + value + "\n");
        }
        EXPECT_EQ(profile::readText(path, "Key", "DoorC", "E"), value.substr(0, 255));
    }
}

TEST_F(SettingsBattery, ASaveIntoAnOddFileKeepsItsLinesAndReadsBackTheSavedKeys) {
    const TempDir dir;
    const std::string path = dir / "doorctl.ini";
    // The 200 KB file is left to the case above: here it would only be slow.
    for (const FileCase& c : fileCases(false)) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.text);
        Settings& s = settings();
        s.setDefaults();
        s.closetime = 4321;
        s.DoorNum = -7;
        s.DIR = 0;
        s.DoorL = "A1";
        s.DoorR = "A2";
        s.DoorC = "B1";
        s.DoorCar = "B2";
        s.transfer(path, Direction::save);
        const std::string after = readFile(path);
        // Every line of the old file is still there, in order.
        std::size_t from = 0;
        for (std::size_t pos = 0; !kKernel32 && pos < c.text.size();) {
            const std::size_t lf = c.text.find('\n', pos);
            const std::size_t end = lf == std::string::npos ? c.text.size() : lf;
            const std::string line = c.text.substr(pos, end - pos);
            // Only a line that names one of the saved keys may be rewritten.
            std::string lower = line;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const bool savedKeyLine = lower.find("closetime") != std::string::npos ||
                                      lower.find("dir") != std::string::npos ||
                                      lower.find("door") != std::string::npos;
            if (!savedKeyLine) {
                const std::size_t found = after.find(line, from);
                ASSERT_NE(found, std::string::npos) << "line lost: " << line.substr(0, 80);
                from = found + line.size();
            }
            pos = end + 1;
        }
        Values want = c.expected();
        want.closetime = 4321;
        want.DoorNum = -7;
        want.DIR = 0;
        want.DoorL = "A1";
        want.DoorR = "A2";
        want.DoorC = "B1";
        want.DoorCar = "B2";
        s.setDefaults();
        ASSERT_TRUE(s.tryLoad(path));
        expectValues(want, "after save");
    }
}

}  // namespace
