// The five operations the settings code needs from the operating system,
// behind a table of functions: the build links the platform's table (the
// KERNEL32 profile and file functions on Windows, our own INI layer with the
// same observable behaviour elsewhere), and a test or a fuzzer puts a table
// of its own in its place at run time, over the same compiled core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ini/profile_text.h"

namespace profile {

// Longest text a read returns; longer values are cut.
inline constexpr std::size_t kMaxText = ini::kMaxText;

// Largest settings file the reads take. A larger one, and anything that is
// not a regular file (a directory, a FIFO, a device), is never opened for
// reading: every value stays as it was. No settings file comes near this.
inline constexpr std::uint64_t kMaxFileBytes = ini::kMaxFileBytes;

// One key to read: `number` for an integer key, otherwise `text`. Each
// holds the fallback going in and the value read coming out.
using KeyRead = ini::KeyRead;

// One key to write.
using KeyText = ini::KeyText;

// The operations, as every table gives them; what differs between the
// platforms' tables is said below them.
struct Operations {
    // (1) Reads every entry in order. An integer is the key's value, or the
    // fallback when the file, section or key is missing or the value is
    // empty. A text is the key's, at most kMaxText characters, or the
    // fallback without its trailing spaces when the file, section or key is
    // missing.
    void (*readKeys)(const std::string& path, std::vector<KeyRead>& entries);

    // (2) Makes each key hold its text, in order, creating sections as
    // needed. A missing file is written whole beside itself first and moved
    // into place only while no file of that name exists, so a crash, a full
    // disk or a second process leaves either no file or a whole one. Failure
    // is not reported: the caller's values in memory stay in effect. A
    // dangling symbolic link, a directory or any other special file is left
    // alone.
    void (*writeTexts)(const std::string& path, const std::vector<KeyText>& entries);

    // (3) Whether anything of that name exists: a file, a directory, a
    // special file, or a symbolic link, even one that points nowhere.
    bool (*exists)(const std::string& path);

    // (4) Removes the temporary files that writes of `path` left behind when
    // their process died before finishing; one that a live process is still
    // writing stays.
    void (*removeLeftovers)(const std::string& path);

    // (5) Full path of the library that contains `module` (on Windows the
    // module handle, elsewhere any address inside the library); nothing if
    // it cannot be had whole.
    std::optional<std::string> (*ownLibraryPath)(const void* module);
};

// The platform's table, from whichever of profile_posix.cpp and
// profile_win32.cpp the build links. What each side promises beyond the
// operations' common contract:
// - POSIX (profile_posix.cpp): readKeys reads the file once and scans that
//   one text for every entry, whatever sections and keys they name, so a
//   load sees one state of the file. A write of a file that is there
//   renames a whole new one over it.
// - Windows (profile_win32.cpp): readKeys asks the system's profile
//   functions for each key in turn (they take one key a call, and read the
//   file again for each), so a file changed during a load can give some keys
//   their old values and some their new ones. A write of a file that is
//   there goes through the same functions, key by key, into the file in
//   place. A path of MAX_PATH characters or more is never handed to them:
//   reads give the fallbacks, writes do nothing.
extern const Operations kPlatform;

// The table in use: kPlatform until a caller puts another in its place.
const Operations& operations();

// Puts `table` in use and returns the one it replaces. For tests and
// fuzzers, between loads: nothing guards a swap against a read under way.
const Operations& use(const Operations& table);

// A table in use for the lifetime of this object, the one before it again after.
class UseOperations {
public:
    explicit UseOperations(const Operations& table) : before_(use(table)) {}
    ~UseOperations() { use(before_); }
    UseOperations(const UseOperations&) = delete;
    UseOperations& operator=(const UseOperations&) = delete;
    UseOperations(UseOperations&&) = delete;
    UseOperations& operator=(UseOperations&&) = delete;

private:
    const Operations& before_;
};

// The operations of the table in use.
inline void readKeys(const std::string& path, std::vector<KeyRead>& entries) {
    operations().readKeys(path, entries);
}
inline void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    operations().writeTexts(path, entries);
}
inline bool exists(const std::string& path) { return operations().exists(path); }
inline void removeLeftovers(const std::string& path) { operations().removeLeftovers(path); }
inline std::optional<std::string> ownLibraryPath(const void* module) {
    return operations().ownLibraryPath(module);
}

// Single-key forms of (1) and (2).
inline std::int32_t readInt(const std::string& path, const char* section, const char* key,
                            std::int32_t fallback) {
    std::vector<KeyRead> entries{{section, key, true, fallback, {}}};
    readKeys(path, entries);
    return entries.front().number;
}

inline std::string readText(const std::string& path, const char* section, const char* key,
                            const std::string& fallback) {
    std::vector<KeyRead> entries{{section, key, false, 0, fallback}};
    readKeys(path, entries);
    return std::move(entries.front().text);
}

inline void writeText(const std::string& path, const char* section, const char* key,
                      const std::string& text) {
    writeTexts(path, {{section, key, text}});
}

}  // namespace profile
