// The desk's OS seam on Windows: the wide calls throughout, so that a folder
// name outside the ANSI code page stays whole.
#include <windows.h>

#include <cstdio>

#include "os/clock.h"
#include "os/folder_watch.h"
#include "os/library.h"
#include "os/text_file.h"
#include "os/utf8_path.h"

namespace os {
namespace {

// Exists for its address alone, which lies inside whichever module this code is linked into.
void anchor() {}

HMODULE ownModule() {
    HMODULE m = nullptr;
    // With the refcount left unchanged the handle is only borrowed, so callers must not pass it to
    // FreeLibrary.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&anchor)), &m);
    return m;
}

// The module's file, the buffer grown until the whole path fits; empty when
// the system cannot say.
std::filesystem::path moduleFile(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // On success n leaves out the terminating null, so it is below the buffer's size. A cut
        // path gives n equal to the size, and the loop tries again with twice the room.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // From MAX_PATH (260) the doubling reaches 66560, the first size past this limit, which is
        // still tried once before giving up.
        if (path.size() >= 1u << 16) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace

void* openLibrary(const std::filesystem::path& path, std::string& error) {
    // No error dialog boxes for a missing dependency or a bad image.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The plugin's own dependencies are looked for beside it, as when the
    // simulator loads it; the altered search takes a full path.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    HMODULE library =
        LoadLibraryExW((ec ? path : full).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Taken before SetErrorMode and FormatMessageW, either of which may change the thread's last
    // error.
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr) {
        wchar_t text[512] = {};
        // System messages can hold placeholders such as %1, and no arguments are passed for them,
        // so inserts are ignored. On failure n is 0, the reason stays empty and the error shows
        // the number alone.
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, text, 512, nullptr);
        std::string reason = utf8FromWide(std::wstring_view(text, n));
        // System messages end in a line break, which would split the one-line error.
        while (!reason.empty() &&
               (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
        error = "LoadLibraryExW failed with error " + std::to_string(code) +
                (reason.empty() ? "" : " (" + reason + ")");
    }
    return library;
}

RawFunction symbol(void* library, const char* name) {
    return reinterpret_cast<RawFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// Windows gives a loaded module the same handle on each load, so comparing handles is enough.
bool isOwnModule(void* library) { return static_cast<HMODULE>(library) == ownModule(); }

std::filesystem::path ownModuleFile(const char* fallback) {
    std::filesystem::path file = moduleFile(ownModule());
    // Without a module path, the fallback name is placed in the current directory.
    return file.empty() ? std::filesystem::current_path() / fallback : file;
}

// A null module means the process's executable, whereas ownModule() may be a DLL inside it.
std::filesystem::path ownProgram() { return moduleFile(nullptr); }

// A process loads only libraries of its own bitness, so this build's pointer size tells which ones
// fit.
NativeFormat nativeFormat() { return {"PE", sizeof(void*) == 8 ? "x86-64" : "x86", ".dll"}; }

void sleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

std::uint64_t monotonicUs() {
    // The frequency is fixed while the system runs, so it is asked for once.
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::uint64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const auto ticks = static_cast<std::uint64_t>(c.QuadPart);
    // Whole seconds and the remainder are scaled apart, because ticks * 1000000 could overflow 64
    // bits. At 10000000 ticks a second, 25000000 ticks give 2 * 1000000 + 5000000 * 1000000 /
    // 10000000 = 2500000.
    return ticks / frequency * 1000000u + ticks % frequency * 1000000u / frequency;
}

std::int64_t unixTimeMs() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t t =
        (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns ticks since 1601.
    return static_cast<std::int64_t>(t / 10000u) - 11644473600000LL;
}

std::string utcText(std::int64_t unixMs) {
    // The reverse of unixTimeMs: back to 100 ns ticks since 1601, then split into FILETIME's two
    // halves. An input of 0 gives "1970-01-01 00:00:00"; milliseconds are not printed.
    const std::uint64_t t = static_cast<std::uint64_t>(unixMs + 11644473600000LL) * 10000u;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

unsigned ansiCodePage() { return GetACP(); }

// Goes through UTF-16, as Windows has no direct conversion between code pages. Each half is called
// twice, first for the size and then for the text.
AnsiConversion ansiToUtf8(std::string_view bytes, unsigned codePage, std::string& out) {
    out.clear();
    if (bytes.empty()) return AnsiConversion::done;
    // The Windows calls take lengths as int.
    if (bytes.size() > 0x7FFFFFFF) return AnsiConversion::notText;
    const int n = static_cast<int>(bytes.size());
    // Makes invalid bytes fail the call instead of turning silently into replacement characters.
    DWORD flags = MB_ERR_INVALID_CHARS;
    int wide = MultiByteToWideChar(codePage, flags, bytes.data(), n, nullptr, 0);
    if (wide == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        // Some code pages take no flags at all.
        flags = 0;
        wide = MultiByteToWideChar(codePage, flags, bytes.data(), n, nullptr, 0);
    }
    if (wide == 0) {
        const DWORD code = GetLastError();
        // Only bytes invalid in the page count as notText; every other failure is put down to the
        // page.
        return code == ERROR_NO_UNICODE_TRANSLATION ? AnsiConversion::notText
                                                    : AnsiConversion::unknownCodePage;
    }
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), n, text.data(), wide) != wide)
        return AnsiConversion::notText;
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return AnsiConversion::notText;
    out.assign(static_cast<std::size_t>(size), '\0');
    // The input length was given explicitly, so size includes no terminating null and out holds
    // just the text.
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return AnsiConversion::done;
}

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    // FALSE watches the folder itself, not its subfolders.
    HANDLE h = FindFirstChangeNotificationW(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    // INVALID_HANDLE_VALUE is not null, so it is kept out of handle_, which the other methods test
    // against null.
    if (h != INVALID_HANDLE_VALUE) handle_ = h;
}

FolderWatch::~FolderWatch() {
    if (handle_ != nullptr) FindCloseChangeNotification(static_cast<HANDLE>(handle_));
}

// True when something changed within ms. Without a handle it sleeps the whole time and returns
// false, so a polling caller keeps its pace.
bool FolderWatch::wait(int ms) {
    if (handle_ == nullptr) {
        Sleep(static_cast<DWORD>(ms));
        return false;
    }
    if (WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
        return false;
    // Rearms the handle; otherwise it would stay signalled and the next wait would return at once.
    FindNextChangeNotification(static_cast<HANDLE>(handle_));
    return true;
}

}  // namespace os
