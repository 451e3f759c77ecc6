// Arbitrary bytes as a settings file, on a real file: every read the settings
// code makes, then a write and a re-read. A write changes one line or adds at
// most a section header and a key line, and every other byte stays; the value
// written reads back exactly whenever a read can return it at all; nothing
// else the file says changes; and a file saved from the values loaded holds
// exactly the seven saved keys.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "ini/ini.h"
#include "line_change.h"
#include "platform/profile.h"
#include "settings/settings.h"

namespace {

struct Key {
    const char* section;
    const char* name;
    bool isInt;
    bool saved;
};

constexpr Key kKeys[] = {
    {"DATA", "closetime", true, true}, {"DATA", "doorlock", true, false},
    {"DATA", "DoorNum", true, true},   {"DATA", "DIR", true, true},
    {"Key", "DoorL", false, true},     {"Key", "DoorR", false, true},
    {"Key", "DoorC", false, true},     {"Key", "DoorCar", false, true},
    {"Key", "ReOpen", false, false},
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr std::size_t kSaved[] = {0, 2, 3, 4, 5, 6, 7};

std::string valueOf(const Settings& s, std::size_t k) {
    switch (k) {
        case 0:
            return std::to_string(s.closetime);
        case 1:
            return std::to_string(s.doorlock);
        case 2:
            return std::to_string(s.DoorNum);
        case 3:
            return std::to_string(s.DIR);
        case 4:
            return s.DoorL;
        case 5:
            return s.DoorR;
        case 6:
            return s.DoorC;
        case 7:
            return s.DoorCar;
        default:
            return s.ReOpen;
    }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Whether a read can give back exactly this text: reads stop at the line end,
// trim blanks, lose one pair of matching quotes and keep 255 characters.
bool readsBackExactly(std::string_view v) {
    if (v.size() > profile::kMaxText) return false;
    if (v.find_first_of("\r\n") != std::string_view::npos) return false;
    if (!v.empty() && (isBlank(v.front()) || isBlank(v.back()))) return false;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return false;
    return true;
}

const std::string& workDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/doorctl-fuzz-ini-XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return dir;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    FUZZ_CHECK(out.good());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FUZZ_CHECK(in.good());
    return {std::istreambuf_iterator<char>(in), {}};
}

// `after` is `before` with one stretch inside a single line replaced, or with
// at most three line breaks' worth of text put in: every other byte is kept.
void checkOnlyOneLineTouched(std::string_view before, std::string_view after) {
    const LineChange change = lineChange(before, after);
    FUZZ_CHECK(change.endsBefore == 0);
    FUZZ_CHECK(change.endsAfter <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint8_t selector = in.u8();
    const std::size_t written = kSaved[selector % 7];
    const Key& key = kKeys[written];
    std::string value;
    if (key.isInt) {
        value = std::to_string(in.i32());
    } else {
        std::size_t length = in.u8();
        if ((selector & 0x80) != 0) length *= 64;  // reach the texts too long to read back
        value = in.bytes(length);
        // A text the settings code holds came from one line of a file.
        for (char& c : value) {
            if (c == '\n') c = 'n';
            if (c == '\r') c = 'r';
        }
    }
    const std::string file = in.rest();

    const std::string path = workDir() + "/doorctl.ini";
    writeFile(path, file);

    Settings defaults = settings();
    defaults.setDefaults();

    // Every read the settings code makes.
    Settings& s = settings();
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(path));
    FUZZ_CHECK(s.lastPath == path);
    const std::string lowerFile = lowered(file);
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (!kKeys[k].isInt) FUZZ_CHECK(valueOf(s, k).size() <= profile::kMaxText);
        // A key the file never names keeps the value it had.
        if (lowerFile.find(lowered(kKeys[k].name)) == std::string::npos) {
            FUZZ_CHECK(valueOf(s, k) == valueOf(defaults, k));
        }
    }
    const Settings loaded = s;

    // A write, then a re-read.
    profile::writeText(path, key.section, key.name, value);
    const std::string after = readFile(path);
    checkOnlyOneLineTouched(file, after);
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(path));
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (k != written) {
            FUZZ_CHECK(valueOf(s, k) == valueOf(loaded, k));
        } else if (readsBackExactly(value)) {
            FUZZ_CHECK(valueOf(s, k) == value);
        } else {
            FUZZ_CHECK(valueOf(s, k).size() <= profile::kMaxText);
        }
    }

    // A file saved from the values loaded, as the start-up step writes one.
    const std::string savedPath = workDir() + "/saved.ini";
    ::unlink(savedPath.c_str());
    Settings saver = loaded;
    saver.transfer(savedPath, Direction::save);
    const std::string expected =
        "[DATA]\r\nclosetime=" + valueOf(loaded, 0) + "\r\nDoorNum=" + valueOf(loaded, 2) +
        "\r\nDIR=" + valueOf(loaded, 3) + "\r\n[Key]\r\nDoorL=" + loaded.DoorL +
        "\r\nDoorR=" + loaded.DoorR + "\r\nDoorC=" + loaded.DoorC +
        "\r\nDoorCar=" + loaded.DoorCar + "\r\n";
    FUZZ_CHECK(readFile(savedPath) == expected);
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(savedPath));
    for (const std::size_t k : kSaved) {
        if (readsBackExactly(valueOf(loaded, k))) FUZZ_CHECK(valueOf(s, k) == valueOf(loaded, k));
    }
    FUZZ_CHECK(s.doorlock == defaults.doorlock && s.ReOpen == defaults.ReOpen);
    return 0;
}
