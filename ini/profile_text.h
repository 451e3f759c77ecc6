// What the profile functions make of a settings file's text: the reads and
// the write, with no file system. The plugin's own profile operations (on
// POSIX) put file I/O around these; tests and fuzzers call them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// Longest text a read returns; longer values are cut.
inline constexpr std::size_t kMaxText = 255;

// Largest settings file the plugin reads, in bytes (256 KiB). A settings file
// holds a few hundred bytes, the packaged one with every key and its comments
// about two thousand; the load reads it inside the library's entry routine
// while the host waits (through the Windows profile functions once for each
// key), so this bounds that to about a tenth of a second. A larger file is
// neither read nor rewritten.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{256} << 10;

// The reads take the text as `decode` gives it from the file's bytes.

// The key's integer value, or `fallback` when there is no text (no file), or
// the section or key is missing, or the value is empty.
std::int32_t readInt(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::int32_t fallback);

// The key's text, at most kMaxText characters, or `fallback` without its
// trailing spaces when there is no text, or the section or key is missing.
std::string readText(const std::optional<std::string_view>& text, std::string_view section,
                     std::string_view key, std::string_view fallback);

// One key to read: `number` for an integer key, otherwise `text`. Each
// holds the fallback going in and the value read coming out.
struct KeyRead {
    const char* section;
    const char* key;
    bool isInt;
    std::int32_t number;
    std::string text;
};

// Every entry as readInt or readText would read it, from one walk over the
// text whatever sections and keys the entries name.
void readKeys(const std::optional<std::string_view>& text, std::vector<KeyRead>& entries);

// One key to write.
struct KeyText {
    const char* section;
    const char* key;
    std::string text;
};

// The file's bytes after writing each entry in order (empty for a new file),
// in the file's own encoding.
std::string writeTexts(const std::string& file, const std::vector<KeyText>& entries);

}  // namespace ini
