// What the proxy needs from the operating system beyond the desk's seam in
// os/ (loading the real plugin, its own file, clocks): a file that is only
// appended to, a thread for the writer, and whether two names are one file.
// platform_posix.cpp and platform_win32.cpp implement it; paths stay wide on
// Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rec::sys {

// Whether the two names are one file (hard links and other spellings of a
// path included); false when either cannot be looked at.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile() { close(); }
    // Creates the file (`exclusive`: only when it does not exist yet) or
    // opens it for appending.
    bool open(const std::filesystem::path& file, bool exclusive, std::string& error);
    // All of it, or false with `error` set.
    bool write(const void* data, std::size_t size, std::string& error);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

// The writer thread. It keeps the library in memory while it runs, so that
// an unload never pulls its code away from under it: under Windows it holds
// a reference to the module until it ends; elsewhere the library, once a
// writer has started, stays loaded until the process ends (its static
// objects are then destroyed at exit, not at unload).
class Thread {
public:
    bool start(void (*body)(void*), void* argument);
    // Waits up to `us` microseconds for the thread to end, woken by its end
    // (a semaphore it posts natively, its handle on Windows); true when it
    // has ended.
    bool wait(std::uint64_t us);
    bool started() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

// Wakes a thread that waits on it. signal() never blocks and takes no lock,
// so the host's thread may call it whatever the waiting thread is doing.
class Wakeup {
public:
    Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    ~Wakeup();
    void signal();
    // Returns after `ms` or sooner when signalled.
    void wait(int ms);

private:
    void* handle_ = nullptr;
};

// Opened once, by one thread, for another that waits for it; both sides
// are safe in a signal handler (a pipe natively, an event on Windows).
class Latch {
public:
    Latch();
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;
    ~Latch();
    void open();
    // Returns once open (true) or after `ms` (false).
    bool wait(int ms);

private:
    void* handle_ = nullptr;
};

// From now on a crash (natively SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT; on Windows a fatal exception, seen by a vectored handler
// before any other) first calls `onCrash` with the signal's number or the
// exception's code, on the crashing thread, once; then the crash goes on
// to whatever handled it before, as if the proxy were not there. `onCrash`
// must be safe in a signal handler: no allocation, no lock. Once per process.
void catchCrashes(void (*onCrash)(std::uint32_t code));

// "x64", "x86", or the native machine.
const char* architecture();

}  // namespace rec::sys
