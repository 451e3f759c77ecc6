// The profile operations on Windows: the KERNEL32 profile and file functions.
// Paths arrive in UTF-8 and reach the file system as UTF-16, so a folder name
// outside the ANSI code page names the same file as everywhere else. Section,
// key and value texts stay in the ANSI code page, converted to UTF-16 and
// back exactly as the ANSI profile functions convert them, so the plugin sees
// the bytes those would give.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ini/ini.h"
#include "platform/profile.h"
#include "platform/temporary_name.h"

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

// Whether the profile functions can take the path. They take a full path of
// at most MAX_PATH - 1 characters: under Wine 8 a longer one fails with
// ERROR_INVALID_NAME, and the ANSI functions have written to a file of a
// garbled name in the current directory instead, so such a path is never
// handed to them: reads give the fallback and writes do nothing.
bool shortEnough(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);  // with terminator
    return size != 0 && size <= MAX_PATH;
}

// The path to hand to the profile functions, or nothing when they cannot take it.
std::optional<std::wstring> profilePath(const std::string& path) {
    std::optional<std::wstring> wide = fromUtf8(path);
    if (!wide || !shortEnough(*wide)) return std::nullopt;
    return wide;
}

// What is at a settings path. A directory, a device, anything else that
// cannot be looked at as a file, and a file larger than kMaxFileBytes are
// never handed to the profile functions: they are neither read nor written.
enum class Found { nothing, file, refused };

Found lookAt(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &found)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::nothing
                                                                              : Found::refused;
    }
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return Found::refused;
    const std::uint64_t size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    return size > kMaxFileBytes ? Found::refused : Found::file;
}

bool writeInPlace(const std::wstring& file, const KeyText& entry) {
    return WritePrivateProfileStringW(fromAnsi(entry.section).c_str(), fromAnsi(entry.key).c_str(),
                                      fromAnsi(entry.text).c_str(), file.c_str()) != FALSE;
}

// A name for a temporary file beside `file`, different on every call and in
// every process.
std::wstring temporaryName(const std::wstring& file) {
    static std::uint64_t calls = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // splitmix64 over the process, the clock and the call: no generator of
    // the controller's is touched.
    std::uint64_t x = (std::uint64_t{GetCurrentProcessId()} << 32) ^
                      static_cast<std::uint64_t>(now.QuadPart) ^ (++calls * 0x9E3779B97F4A7C15u);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    std::wstring name = file + L".";
    for (std::size_t i = 0; i < temporary_name::kRandomCharacters; ++i) {
        name +=
            static_cast<wchar_t>(temporary_name::kAlphabet[x % temporary_name::kAlphabet.size()]);
        x /= temporary_name::kAlphabet.size();
    }
    for (const char c : temporary_name::kSuffix) name += static_cast<wchar_t>(c);
    return name;
}

// Whether the file open as `handle` ends its last line and holds a line for
// every entry. The profile functions report success on a full disk (Wine 8
// leaves the file empty and returns TRUE), so what reached the file is read
// back.
bool holdsEvery(HANDLE handle, const std::vector<KeyText>& entries) {
    LARGE_INTEGER size{};
    // A file this writes is a few hundred bytes; anything near the limit is wrong.
    if (!GetFileSizeEx(handle, &size) || size.QuadPart <= 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > kMaxFileBytes) {
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    OVERLAPPED start{};  // from the first byte, whatever the handle's position
    if (!ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, &start) ||
        got != bytes.size() || bytes.back() != '\n') {
        return false;
    }
    for (const KeyText& entry : entries) {
        if (!ini::find(bytes, entry.section, entry.key)) return false;
    }
    return true;
}

// Writes a missing file whole: through the profile functions into a
// temporary file beside it, then moved to its name only while that is still
// free, so a file another process put there meanwhile stays. The handle
// held open meanwhile shares everything but keeps removeLeftovers, which
// opens leftovers exclusively, from taking the file away mid-write; when
// the process dies the handle goes, and the next load removes the file.
void createFile(const std::wstring& file, const std::vector<KeyText>& entries) {
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = temporaryName(file);
        if (!shortEnough(temp)) return;  // never hand the profile functions a long path
        handle = CreateFileW(temp.c_str(), FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
    }
    if (handle == INVALID_HANDLE_VALUE) return;
    bool whole = true;
    for (const KeyText& entry : entries) whole = writeInPlace(temp, entry) && whole;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (!whole || !holdsEvery(handle, entries) ||
        !MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
    }
    CloseHandle(handle);
}

// The operations of the table, each named as its column.
namespace win32 {

void readKeys(const std::string& path, std::vector<KeyRead>& entries) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) {
        for (KeyRead& entry : entries) {
            if (!entry.isInt) entry.text.resize(std::min(entry.text.size(), kMaxText));
        }
        return;
    }
    if (lookAt(*file) == Found::refused) return;
    for (KeyRead& entry : entries) {
        const std::wstring section = fromAnsi(entry.section);
        const std::wstring key = fromAnsi(entry.key);
        if (entry.isInt) {
            // The UINT result is the int the function parsed, so the cast is exact.
            entry.number = static_cast<std::int32_t>(
                GetPrivateProfileIntW(section.c_str(), key.c_str(), entry.number, file->c_str()));
            continue;
        }
        // As many characters as the ANSI function's 256-byte buffer would take.
        wchar_t buffer[kMaxText + 1] = {};
        const DWORD length =
            GetPrivateProfileStringW(section.c_str(), key.c_str(), fromAnsi(entry.text).c_str(),
                                     buffer, kMaxText + 1, file->c_str());
        // The function always leaves room for the terminator: at most kMaxText.
        entry.text = firstBytes(std::wstring_view(buffer, length <= kMaxText ? length : kMaxText));
    }
}

void writeTexts(const std::string& path, const std::vector<KeyText>& entries) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return;
    switch (lookAt(*file)) {
        case Found::nothing:
            createFile(*file, entries);
            return;
        case Found::file:
            for (const KeyText& entry : entries) writeInPlace(*file, entry);
            return;
        case Found::refused:
            return;
    }
}

bool exists(const std::string& path) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return false;
    // The folder's entry, not what it leads to: Windows lists a dangling link
    // as a reparse point. Wine lists no entry it cannot follow, but fails
    // with ERROR_NO_MORE_FILES rather than ERROR_FILE_NOT_FOUND when the
    // name is there, so only "not found" means nothing is.
    WIN32_FIND_DATAW found;
    const HANDLE handle = FindFirstFileW(file->c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    FindClose(handle);
    return true;
}

void removeLeftovers(const std::string& path) {
    const std::optional<std::wstring> file = profilePath(path);
    if (!file) return;
    const std::size_t separator = file->find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : file->substr(0, separator + 1);
    const std::optional<std::string> name = toUtf8(std::wstring_view(*file).substr(folder.size()));
    if (!name) return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((*file + L".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::optional<std::string> candidate = toUtf8(found.cFileName);
        if (!candidate || !temporary_name::isTemporaryOf(*name, *candidate, true)) continue;
        // Opened exclusively, so never while its writer still holds it; gone when closed.
        const HANDLE leftover =
            CreateFileW((folder + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (leftover != INVALID_HANDLE_VALUE) CloseHandle(leftover);
    } while (FindNextFileW(search, &found));
    FindClose(search);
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

}  // namespace win32
}  // namespace

const Operations kPlatform{&win32::readKeys, &win32::writeTexts, &win32::exists,
                           &win32::removeLeftovers, &win32::ownLibraryPath};

}  // namespace profile
