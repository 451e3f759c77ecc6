// The little the proxy needs from the operating system, so that the rest of
// it is portable: its own folder, loading the real plugin, a file that is
// only appended to, a thread for the writer, and clocks. platform_posix.cpp
// and platform_win32.cpp implement it; paths stay wide on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rec::os {

// The library (or program) this code is linked into, and its folder.
std::filesystem::path ownFile();
inline std::filesystem::path ownFolder() { return ownFile().parent_path(); }

// Whether the two names are one file (hard links and other spellings of a
// path included); false when either cannot be looked at.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The library at `file`, or nullptr with `error` set.
void* openLibrary(const std::filesystem::path& file, std::string& error);
void* symbol(void* library, const char* name);
void closeLibrary(void* library);
// Whether a library that openLibrary returned is the one this code is in
// (a system that hands back the module already loaded under that name).
bool isOwnModule(void* library);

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
    // Waits up to `us` microseconds for the thread to end, without sleeping
    // for less than the system's timer allows; true when it has ended.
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

void sleepMs(int ms);
std::uint64_t monotonicUs();
std::int64_t unixTimeMs();
// "2026-12-18 21:04:05" in UTC, for the log.
std::string utcText(std::int64_t unixMs);
// "x64", "x86", or the native machine.
const char* architecture();

}  // namespace rec::os
