#include <windows.h>

#include <atomic>
#include <cstdio>

#include "recorder/platform.h"

namespace rec::os {
namespace {

void anchor() {}

HMODULE ownModule(bool addReference) {
    HMODULE m = nullptr;
    DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
    if (!addReference) flags |= GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&anchor)), &m);
    return m;
}

std::string lastError() {
    const DWORD code = GetLastError();
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s + " (error " + std::to_string(code) + ")";
}

struct ThreadStart {
    void (*body)(void*);
    void* argument;
    HMODULE module;
};

DWORD WINAPI threadMain(void* p) {
    auto* s = static_cast<ThreadStart*>(p);
    s->body(s->argument);
    const HMODULE m = s->module;
    delete s;
    // Drops the thread's reference and ends it without returning into code
    // that the release may have unmapped.
    FreeLibraryAndExitThread(m, 0);
}

}  // namespace

std::filesystem::path ownFile() {
    wchar_t path[32768];
    const DWORD n = GetModuleFileNameW(ownModule(false), path, 32768);
    if (n == 0 || n >= 32768) return std::filesystem::current_path() / L"atsrec.dll";
    return std::filesystem::path(std::wstring(path, n));
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto identify = [](const std::filesystem::path& p, BY_HANDLE_FILE_INFORMATION& info) {
        // Asks for no access, so a file that is in use or locked can be looked at.
        HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return identify(a, x) && identify(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void* openLibrary(const std::filesystem::path& file, std::string& error) {
    // The plugin's own dependencies are looked for beside it, as when the
    // host loads it directly.
    HMODULE h = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (h == nullptr) error = lastError();
    return reinterpret_cast<void*>(h);
}

void* symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool isOwnModule(void* library) { return static_cast<HMODULE>(library) == ownModule(false); }

bool AppendFile::open(const std::filesystem::path& file, bool exclusive, std::string& error) {
    HANDLE h =
        CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    exclusive ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    handle_ = h;
    return true;
}

bool AppendFile::write(const void* data, std::size_t size, std::string& error) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), p, chunk, &written, nullptr) || written == 0) {
            error = lastError();
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

void AppendFile::close() {
    if (handle_ == nullptr) return;
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool Thread::start(void (*body)(void*), void* argument) {
    auto* s = new ThreadStart{body, argument, ownModule(true)};
    HANDLE h = CreateThread(nullptr, 0, threadMain, s, 0, nullptr);
    if (h == nullptr) {
        if (s->module) FreeLibrary(s->module);
        delete s;
        return false;
    }
    handle_ = h;
    return true;
}

bool Thread::wait(std::uint64_t us) {
    if (handle_ == nullptr) return true;
    const std::uint64_t until = monotonicUs() + us;
    for (;;) {
        const std::uint64_t now = monotonicUs();
        const std::uint64_t left = now < until ? until - now : 0;
        // A timed wait may last a whole timer tick longer: short waits poll.
        const DWORD ms = left > 20000 ? static_cast<DWORD>(left / 1000 - 16) : 0;
        if (WaitForSingleObject(static_cast<HANDLE>(handle_), ms) == WAIT_OBJECT_0) break;
        if (monotonicUs() >= until) return false;
    }
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    return true;
}

Wakeup::Wakeup() { handle_ = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

Wakeup::~Wakeup() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

void Wakeup::signal() {
    if (handle_) SetEvent(static_cast<HANDLE>(handle_));
}

void Wakeup::wait(int ms) {
    if (handle_)
        WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(ms));
    else
        Sleep(static_cast<DWORD>(ms));
}

void sleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

std::uint64_t monotonicUs() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::uint64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const auto ticks = static_cast<std::uint64_t>(c.QuadPart);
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
    const std::uint64_t t = static_cast<std::uint64_t>(unixMs + 11644473600000LL) * 10000u;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

const char* architecture() {
#if defined(_WIN64)
    return "x64";
#else
    return "x86";
#endif
}

}  // namespace rec::os
