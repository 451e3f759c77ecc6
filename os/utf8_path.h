// Paths and texts between UTF-8, the one encoding atshost and the recording
// proxy hold text in (arguments, scenarios, messages, logs), and what the
// system takes.
// std::filesystem::path's own constructor from std::string takes each byte
// for a character on MinGW, so a path built that way from UTF-8 names another
// file: every path made from text goes through pathFromUtf8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// Throws std::filesystem::filesystem_error for bytes that are not UTF-8 (on
// Windows; elsewhere the bytes are the name).
inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The system's wide strings, for the Windows calls that take or give them.
inline std::wstring wideOf(std::string_view text) { return pathFromUtf8(text).wstring(); }
inline std::string utf8FromWide(std::wstring_view text) {
    return utf8Of(std::filesystem::path(text));
}

}  // namespace os
