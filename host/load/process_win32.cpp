/*
 * Starts a child process with a time limit, and lets a process report its own unhandled
 * exceptions. run() builds one quoted command line, sends the child's output to the log and sorts
 * its exit code into exited or crashed. In the process that may crash, reportCrashes() prepares
 * all texts first and then installs reportCrash() as the exception filter. When calls are watched,
 * that filter sets crashEvent to wake the watchdog thread and waits for it to end the process.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <chrono>
#include <cstdio>

#include "host/load/call_watch.h"
#include "host/load/process.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host::process {
namespace {

// Command-line quoting as the C runtime parses it back into argv.
std::string quoted(const std::string& arg) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special to the parser only before a quote. There the run is doubled and
        // one more escapes the quote: one backslash and a quote become three backslashes and a
        // quote. Before other characters the run is copied unchanged.
        if (c == '"')
            out.append(slashes * 2 + 1, '\\');
        else
            out.append(slashes, '\\');
        slashes = 0;
        out += c;
    }
    // The closing quote follows, so a trailing run is doubled: a folder name with a space that
    // ends in one backslash gets two. Otherwise the last one would escape the closing quote.
    out.append(slashes * 2, '\\');
    return out + "\"";
}

struct NamedException {
    DWORD code;
    const char* name;
    char shown[96];  // the name in the language in use, made before any crash
};
// run() translates the name when it needs it, but reportCrash() reads only the shown text, which
// stays empty until reportCrashes() fills it.
NamedException exceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, messages::N_("access violation"), ""},
    {EXCEPTION_STACK_OVERFLOW, messages::N_("stack overflow"), ""},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, messages::N_("integer divide by zero"), ""},
    {EXCEPTION_ILLEGAL_INSTRUCTION, messages::N_("illegal instruction"), ""},
    {EXCEPTION_PRIV_INSTRUCTION, messages::N_("privileged instruction"), ""},
    {EXCEPTION_BREAKPOINT, messages::N_("breakpoint"), ""},
    {0xC0000409, messages::N_("stack buffer overrun or fast fail"), ""},
};

// Gives null for a code not in the table; the callers then show the number alone.
const NamedException* named(DWORD code) {
    for (const NamedException& e : exceptions) {
        if (e.code == code) return &e;
    }
    return nullptr;
}

detail::SplitText crashed;  // around the exception's code and name

// Ends the child with the exception's code as its exit code, which is how run() in the parent
// recognises a crash and names its cause.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* info) {
    ExitProcess(info->ExceptionRecord->ExceptionCode);
}

// Set by a crash; the watchdog waits on it.
HANDLE crashEvent = nullptr;

LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
    char text[1200];
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    const NamedException* e = named(code);
    const char* name = e ? e->shown : nullptr;
    // An access violation gives "C0000005, " and its name between the two halves of the text; an
    // unlisted code gives just the eight digits. The buffer is on the stack, so nothing is
    // allocated here.
    const int n = std::snprintf(text, sizeof text, "atshost: %s%08lX%s%s%s %s\n", crashed.before,
                                static_cast<unsigned long>(code), name ? ", " : "",
                                name ? name : "", crashed.after, detail::crashContext);
    detail::writeError(text, static_cast<std::size_t>(n > 0 ? n : 0));
    if (detail::watching()) {
        // What must be kept is kept by the watchdog, which ends the process;
        // unless the crash left it unable to, in time.
        detail::handOverCrash();
        Sleep(kKeepWaitMs);
    }
    detail::endNow(kCrashStatus);
}

DWORD WINAPI threadMain(void* body) {
    reinterpret_cast<void (*)()>(body)();
    return 0;
}

}  // namespace

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) return args;
    // Counting from 1 leaves out the program's own name.
    for (int i = 1; i < count; ++i) args.push_back(os::utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
}

ChildResult run(const std::string& exe, const std::vector<std::string>& args,
                const std::string& logFile, double timeoutSeconds) {
    ChildResult result;
    std::string commandLine = quoted(exe);
    for (const std::string& a : args) commandLine += " " + quoted(a);

    // CreateProcessW may write into its command line, so it gets a buffer of its own that can be
    // changed.
    std::wstring wideCommandLine = os::wideOf(commandLine);

    // The TRUE makes the log handle inheritable; together with the TRUE passed to CreateProcessW
    // it lets the child write to it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE log =
        CreateFileW(os::wideOf(logFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION child{};
    const auto start = std::chrono::steady_clock::now();
    const BOOL started = CreateProcessW(os::wideOf(exe).c_str(), wideCommandLine.data(), nullptr,
                                        nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    // The child has its own copy of the handle by now, so the parent's can go whether or not the
    // start succeeded.
    if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
    if (!started) {
        result.reason = messages::trf("CreateProcess failed with error %d",
                                      static_cast<long long>(GetLastError()));
        return result;
    }
    const DWORD wait =
        WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds * 1000));
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (wait == WAIT_TIMEOUT) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess returns before the child is really gone; this waits until it is.
        WaitForSingleObject(child.hProcess, INFINITE);
        result.kind = ChildResult::timedOut;
        result.reason =
            messages::trf("no result after %d s: killed", static_cast<int>(timeoutSeconds));
    } else {
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        // System error codes have the two top bits set, so 0xC0000005 counts as a crash. A child
        // that ended itself with kCrashStatus, 3, falls in the other branch as a normal exit.
        if (code >= 0xC0000000u) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(code));
            const NamedException* e = named(code);
            result.kind = ChildResult::crashed;
            result.reason =
                e ? messages::trf("ended by exception 0x%s (%s)", hex, messages::tr(e->name))
                  : messages::trf("ended by exception 0x%s", hex);
        } else {
            result.kind = ChildResult::exited;
            result.exitCode = static_cast<int>(code);
        }
    }
    // The thread handle comes with the process handle and is closed too, though only the process
    // is waited for.
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return result;
}

void prepareChild() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
}

void reportCrashes() {
    // All translating is done before the filter is installed, since a crash may leave the heap
    // unusable.
    for (NamedException& e : exceptions)
        std::snprintf(e.shown, sizeof e.shown, "%s", messages::tr(e.name).c_str());
    detail::splitAtMark(messages::trf("the plugin crashed (exception 0x%s)", kFilledLater),
                        crashed);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
}

namespace detail {

bool startThread(void (*body)()) {
    // A manual-reset event: once a crash sets it, it stays set for every later wait. It must exist
    // before the thread that waits on it.
    crashEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (crashEvent == nullptr) return false;
    HANDLE thread = CreateThread(nullptr, 0, threadMain, reinterpret_cast<void*>(body), 0, nullptr);
    if (thread == nullptr) return false;
    // Closing the handle does not stop the thread; nothing joins it.
    CloseHandle(thread);
    return true;
}

bool waitForCrash(std::uint64_t us) {
    // Rounded up, so 1 us waits 1 ms instead of returning at once and making the caller spin.
    const std::uint64_t ms = (us + 999) / 1000;
    return WaitForSingleObject(crashEvent, ms > 3600000 ? 3600000 : static_cast<DWORD>(ms)) ==
           WAIT_OBJECT_0;
}

void handOverCrash() { SetEvent(crashEvent); }

void writeError(const char* text, std::size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

// Without the libraries' detach code: a plugin whose thread hangs holding
// its lock could hang the process's end too.
void endNow(int status) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    // Keeps the thread from going back to its caller while the process ends; reportCrash() returns
    // no value after this call.
    for (;;) Sleep(INFINITE);
}

// Milliseconds scaled to microseconds; the tick advances only every 10 to 16 ms.
std::uint64_t coarseNowUs() { return GetTickCount64() * 1000; }

}  // namespace detail

}  // namespace host::process
