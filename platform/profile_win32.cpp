// The profile operations on Windows: the KERNEL32 profile and file functions
// themselves. ANSI on purpose: the host hands us paths in the system code page.
#include <windows.h>

#include <string>

#include "platform/profile.h"

namespace profile {
namespace {

// The ANSI profile functions take a full path of at most MAX_PATH - 1
// characters. Wine 8, given a longer one, writes to a file of a garbled name
// in the current directory instead of failing, so such a path is never
// handed to them: reads give the fallback and writes do nothing.
bool reachable(const std::string& path) {
    const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);  // with the terminator
    return size != 0 && size <= MAX_PATH;
}

}  // namespace

std::int32_t readInt(const std::string& path, const char* section, const char* key,
                     std::int32_t fallback) {
    if (!reachable(path)) return fallback;
    // The UINT result is the int the function parsed, so the cast is exact.
    return static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, fallback, path.c_str()));
}

std::string readText(const std::string& path, const char* section, const char* key,
                     const std::string& fallback) {
    if (!reachable(path)) return fallback.substr(0, kMaxText);
    char buffer[kMaxText + 1] = {};
    const DWORD length = GetPrivateProfileStringA(section, key, fallback.c_str(), buffer,
                                                  sizeof buffer, path.c_str());
    // The function always leaves room for the terminator: at most kMaxText.
    return std::string(buffer, length <= kMaxText ? length : kMaxText);
}

void writeText(const std::string& path, const char* section, const char* key,
               const std::string& text) {
    if (!reachable(path)) return;
    WritePrivateProfileStringA(section, key, text.c_str(), path.c_str());
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    for (const KeyText& entry : entries) writeText(path, entry.section, entry.key, entry.text);
}

bool exists(const std::string& path) {
    if (!reachable(path)) return false;
    WIN32_FIND_DATAA found;
    const HANDLE handle = FindFirstFileA(path.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FindClose(handle);
    return true;
}

std::optional<std::string> ownLibraryPath(const void* module) {
    const auto handle = static_cast<HMODULE>(const_cast<void*>(module));
    // A result that fills the whole buffer may be cut short: try again with a
    // larger one rather than use a truncated path.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameA(handle, path.data(), size);
        if (length == 0) return std::nullopt;
        if (length < size) {
            path.resize(length);
            return path;
        }
        // Far beyond any path Windows can name: give up rather than loop.
        if (path.size() >= 1u << 20) return std::nullopt;
        path.resize(path.size() * 2);
    }
}

}  // namespace profile
