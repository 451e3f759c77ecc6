/*
 * Implements the recorder's operating system layer on Win32: appending to files, the writer
 * thread, events to wake or release a waiting thread, and the crash hook. Each class keeps a
 * kernel HANDLE in its untyped pointer, with null for none. The writer thread carries a reference
 * to this module from before it starts until it exits. The crash hook only watches: it reports the
 * first fatal exception and lets the search for a handler go on.
 */
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "os/clock.h"
#include "recorder/platform.h"

namespace rec::sys {
namespace {

// Its address lies inside this module, which is how ownModule finds the module without knowing its
// file name.
void anchor() {}

// With `addReference` the caller owns one reference and must release it; without, the handle is
// merely borrowed. Null when the lookup fails.
HMODULE ownModule(bool addReference) {
    HMODULE m = nullptr;
    DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
    if (!addReference) flags |= GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&anchor)), &m);
    return m;
}

std::string lastError() {
    // Read before anything else, as a later system call may overwrite the thread's error code.
    const DWORD code = GetLastError();
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    // `n` is 0 when the system has no text for the code, and the number alone is reported. The
    // line break that system messages end in is trimmed, so the text fits inside a log line.
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s + " (error " + std::to_string(code) + ")";
}

// Allocated by Thread::start and deleted by threadMain; start deletes it itself only when no
// thread was created.
struct ThreadStart {
    void (*body)(void*);
    void* argument;
    HMODULE module;
};

DWORD WINAPI threadMain(void* p) {
    auto* s = static_cast<ThreadStart*>(p);
    s->body(s->argument);
    // Copied out first, since the exit call below needs the module after `s` is gone.
    const HMODULE m = s->module;
    delete s;
    // Drops the thread's reference and ends it without returning into code
    // that the release may have unmapped.
    FreeLibraryAndExitThread(m, 0);
}

}  // namespace

// Two names are one file when volume serial number and file index agree. The backup flag lets
// directories be opened as well.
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

// Append access without general write access puts each write at the end of the file. Others may
// read, rename or delete the file while it is open, but not open it for writing.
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
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB; a
        // short write just continues from where it stopped.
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
    // The reference is taken before the thread exists, so an unload cannot slip in between its
    // creation and its first instruction.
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
    // With `us` 0 the loop checks the thread once and returns. With 50000 left it sleeps 50 - 16 =
    // 34 ms, then polls without sleeping until the deadline.
    const std::uint64_t until = os::monotonicUs() + us;
    for (;;) {
        const std::uint64_t now = os::monotonicUs();
        const std::uint64_t left = now < until ? until - now : 0;
        // A timed wait may last a whole timer tick longer: short waits poll.
        const DWORD ms = left > 20000 ? static_cast<DWORD>(left / 1000 - 16) : 0;
        if (WaitForSingleObject(static_cast<HANDLE>(handle_), ms) == WAIT_OBJECT_0) break;
        if (os::monotonicUs() >= until) return false;
    }
    // Reached only when the thread has ended. After a timeout the handle is kept, so the caller
    // can wait again.
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    return true;
}

// Resets itself: a signal sent before the wait is kept for it, one signal ends one wait, and
// several signals before a wait count as one.
Wakeup::Wakeup() { handle_ = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

Wakeup::~Wakeup() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

void Wakeup::signal() {
    if (handle_) SetEvent(static_cast<HANDLE>(handle_));
}

// Without an event it sleeps the full time, so a loop around it still keeps its pace.
void Wakeup::wait(int ms) {
    if (handle_)
        WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(ms));
    else
        Sleep(static_cast<DWORD>(ms));
}

// Resets by hand, and nothing here resets it: once open, each later wait returns at once.
Latch::Latch() { handle_ = CreateEventW(nullptr, TRUE, FALSE, nullptr); }

Latch::~Latch() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

void Latch::open() {
    if (handle_) SetEvent(static_cast<HANDLE>(handle_));
}

// False at once when the event could not be created.
bool Latch::wait(int ms) {
    return handle_ && WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(ms)) ==
                          WAIT_OBJECT_0;
}

namespace {

void (*crashed)(std::uint32_t) = nullptr;
// Set by the first fatal exception and never cleared, so a second crash, even one inside the
// callback, does not call it again.
std::atomic<bool> handling{false};

// The exceptions that end a process unless handled: not a debugger's
// breakpoint or a language's own exception, which pass through here too.
bool fatal(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case 0xC0000409:  // stack buffer overrun
            return true;
        default:
            return false;
    }
}

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (fatal(code) && !handling.exchange(true)) crashed(static_cast<std::uint32_t>(code));
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void catchCrashes(void (*onCrash)(std::uint32_t)) {
    if (crashed != nullptr) return;
    // Set before the handler is registered, as onException calls through it without a null test.
    crashed = onCrash;
    // Last among the vectored handlers: a runtime that turns a fault into
    // an exception of its own (as .NET does) has had it first.
    AddVectoredExceptionHandler(0, onException);
}

// Fixed when compiled: a 32-bit build answers x86 on 64-bit Windows too.
const char* architecture() {
#if defined(_WIN64)
    return "x64";
#else
    return "x86";
#endif
}

}  // namespace rec::sys
