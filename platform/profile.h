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

// The key's integer value, or `fallback` when the file, section or key is
// missing or the value is empty.
std::int32_t readInt(const std::string& path, const char* section, const char* key,
                     std::int32_t fallback);

// The key's text, at most kMaxText characters, or `fallback` without its
// trailing spaces when the file, section or key is missing.
std::string readText(const std::string& path, const char* section, const char* key,
                     const std::string& fallback);

// Makes the key hold `text`, creating the section and the file when missing.
// Failure is not reported: the caller's values in memory stay in effect.
void writeText(const std::string& path, const char* section, const char* key,
               const std::string& text);

// One key to write: see writeTexts.
using KeyText = ini::KeyText;

// As writeText for each entry in order. Our own layer reads and replaces the
// file once for all of them, so a new file appears whole or not at all.
void writeTexts(const std::string& path, const std::vector<KeyText>& entries);

// Whether a file or a directory of that name exists.
bool exists(const std::string& path);

// Full path of the library that contains `module` (on Windows the module
// handle, elsewhere any address inside the library); nothing if it cannot be
// had whole.
std::optional<std::string> ownLibraryPath(const void* module);

}  // namespace profile
