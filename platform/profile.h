// The five operations the settings code needs from the operating system.
// On Windows they are the KERNEL32 profile and file functions; elsewhere our
// own INI layer stands in for them with the same observable behaviour.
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

// (1) Reads every entry in order. An integer is the key's value, or the
// fallback when the file, section or key is missing or the value is empty.
// A text is the key's, at most kMaxText characters, or the fallback without
// its trailing spaces when the file, section or key is missing. On POSIX the
// file is read and scanned once, whatever sections and keys the entries name.
// On Windows the profile functions read it once for each key (they take one
// key a call), so a file changed during the load can give some keys their
// old values and some their new ones.
void readKeys(const std::string& path, std::vector<KeyRead>& entries);

// One key to write.
using KeyText = ini::KeyText;

// (2) Makes each key hold its text, in order, creating sections as needed.
// A missing file is written whole beside itself first and moved into place
// only while no file of that name exists, so a crash, a full disk or a
// second process leaves either no file or a whole one. Failure is not
// reported: the caller's values in memory stay in effect. A dangling
// symbolic link, a directory or any other special file is left alone.
void writeTexts(const std::string& path, const std::vector<KeyText>& entries);

// (3) Whether anything of that name exists: a file, a directory, a special
// file, or a symbolic link, even one that points nowhere.
bool exists(const std::string& path);

// (4) Removes the temporary files that writes of `path` left behind when
// their process died before finishing; one that a live process is still
// writing stays.
void removeLeftovers(const std::string& path);

// (5) Full path of the library that contains `module` (on Windows the module
// handle, elsewhere any address inside the library); nothing if it cannot be
// had whole.
std::optional<std::string> ownLibraryPath(const void* module);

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
