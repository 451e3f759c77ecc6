#include "ini/ini.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

struct FindCase {
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

}  // namespace

TEST(IniFind, ReadsValuesAsTheProfileFunctionsDo) {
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
        const std::optional<std::string> value =
            got ? std::optional<std::string>{std::string{*got}} : std::nullopt;
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(IniParseInt, LeadingDigitsWithOptionalSign) {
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

struct UpdateCase {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(IniUpdate, ChangesOneKeyAndKeepsEveryOtherLine) {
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
        EXPECT_EQ(ini::find(after, c.section, c.key), std::optional<std::string_view>{c.value});
    }
}
