// The profile operations on Windows: the KERNEL32 profile and file functions.
// Paths arrive in UTF-8 and reach the file system as UTF-16, so a folder name
// outside the ANSI code page names the same file as everywhere else. Section,
// key and value texts stay in the ANSI code page, converted to UTF-16 and
// back exactly as the ANSI profile functions convert them, so the plugin sees
// the bytes those would give.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace profile {
namespace {

// The path in UTF-16, or nothing for bytes that are not UTF-8.
std::optional<std::wstring> fromUtf8(const std::string& path) {
    if (path.empty()) return std::wstring();
    const int size = static_cast<int>(path.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), length);
    return wide;
}

// The path in UTF-8, or nothing for a name that UTF-8 cannot hold (a lone
// surrogate), which would come back as another path.
std::optional<std::string> toUtf8(std::wstring_view path) {
    if (path.empty()) return std::string();
    const int size = static_cast<int>(path.size());
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path.data(), size,
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path.data(), size, narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

// A text of the settings file as the ANSI functions pass it on. They drop a
// lead byte of a double-byte code page that ends the text with nothing to
// follow (measured under Wine 8), where MultiByteToWideChar would make it a
// character of its own.
std::wstring fromAnsi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
    if (i > text.size()) text.remove_suffix(1);
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string toAnsi(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// The first kMaxText bytes of a value read, in whole characters: in a
// double-byte code page 255 characters can take 510 bytes, and a cut inside
// one would leave half a character.
std::string firstBytes(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair =
            IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]);
        const std::size_t units = pair ? 2 : 1;
        const std::string piece = toAnsi(text.substr(i, units));
        if (out.size() + piece.size() > kMaxText) break;
        out += piece;
        i += units;
    }
    return out;
}

// The path to hand to the profile functions, or nothing when they cannot
// take it. They take a full path of at most MAX_PATH - 1 characters: under
// Wine 8 a longer one fails with ERROR_INVALID_NAME, and the ANSI functions
// have written to a file of a garbled name in the current directory instead,
// so such a path is never handed to them: reads give the fallback and writes
// do nothing.
std::optional<std::wstring> profilePath(const std::string& path) {
    std::optional<std::wstring> wide = fromUtf8(path);
    if (!wide) return std::nullopt;
    const DWORD size = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);  // with terminator
    if (size == 0 || size > MAX_PATH) return std::nullopt;
    return wide;
}

}  // namespace

std::int32_t readInt(const std::string& path, const char* section, const char* key,
                     std::int32_t fallback) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return fallback;
    // The UINT result is the int the function parsed, so the cast is exact.
    return static_cast<std::int32_t>(GetPrivateProfileIntW(
        fromAnsi(section).c_str(), fromAnsi(key).c_str(), fallback, file->c_str()));
}

std::string readText(const std::string& path, const char* section, const char* key,
                     const std::string& fallback) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return fallback.substr(0, kMaxText);
    // As many characters as the ANSI function's 256-byte buffer would take.
    wchar_t buffer[kMaxText + 1] = {};
    const DWORD length =
        GetPrivateProfileStringW(fromAnsi(section).c_str(), fromAnsi(key).c_str(),
                                 fromAnsi(fallback).c_str(), buffer, kMaxText + 1, file->c_str());
    // The function always leaves room for the terminator: at most kMaxText.
    return firstBytes(std::wstring_view(buffer, length <= kMaxText ? length : kMaxText));
}

void writeText(const std::string& path, const char* section, const char* key,
               const std::string& text) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return;
    WritePrivateProfileStringW(fromAnsi(section).c_str(), fromAnsi(key).c_str(),
                               fromAnsi(text).c_str(), file->c_str());
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    for (const KeyText& entry : entries) writeText(path, entry.section, entry.key, entry.text);
}

bool exists(const std::string& path) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return false;
    WIN32_FIND_DATAW found;
    const HANDLE handle = FindFirstFileW(file->c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FindClose(handle);
    return true;
}

std::optional<std::string> ownLibraryPath(const void* module) {
    const auto handle = static_cast<HMODULE>(const_cast<void*>(module));
    // A result that fills the whole buffer may be cut short: try again with a
    // larger one rather than use a truncated path.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(handle, path.data(), size);
        if (length == 0) return std::nullopt;
        if (length < size) return toUtf8(std::wstring_view(path.data(), length));
        // Far beyond any path Windows can name: give up rather than loop.
        if (path.size() >= 1u << 20) return std::nullopt;
        path.resize(path.size() * 2);
    }
}

}  // namespace profile
