// The desk's OS seam on POSIX systems.
#include <dlfcn.h>
#include <iconv.h>
#include <poll.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "os/clock.h"
#include "os/folder_watch.h"
#include "os/library.h"
#include "os/text_file.h"

namespace os {
namespace {

void anchor() {}

}  // namespace

void* openLibrary(const std::filesystem::path& path, std::string& error) {
    // RTLD_LOCAL keeps two copies of a plugin loaded from different folders
    // from seeing each other's symbols.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
    }
    return library;
}

RawFunction symbol(void* library, const char* name) {
    return reinterpret_cast<RawFunction>(dlsym(library, name));
}

void closeLibrary(void* library) { dlclose(library); }

bool isOwnModule(void* library) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr)
        return false;
    void* own = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (own == nullptr) return false;
    dlclose(own);
    return own == library;
}

std::filesystem::path ownModuleFile(const char* fallback) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr)
        return std::filesystem::current_path() / fallback;
    std::error_code ec;
    return std::filesystem::absolute(info.dli_fname, ec).lexically_normal();
}

std::filesystem::path ownProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("/proc/self/exe") : self;
}

NativeFormat nativeFormat() {
#if defined(__x86_64__)
    return {"ELF", "x86-64", ".so"};
#elif defined(__i386__)
    return {"ELF", "x86", ".so"};
#elif defined(__aarch64__)
    return {"ELF", "AArch64", ".so"};
#else
    return {"ELF", "unknown", ".so"};
#endif
}

void sleepMs(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

std::uint64_t monotonicUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

std::int64_t unixTimeMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string utcText(std::int64_t unixMs) {
    const time_t s = static_cast<time_t>(unixMs / 1000);
    tm parts{};
    gmtime_r(&s, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// No ANSI code page here: a file that is not UTF-8 is read in one only
// when the caller names it.
unsigned ansiCodePage() { return kUtf8CodePage; }

// The C library's converter, which knows the Windows code pages as "CP932",
// "CP1252" and so on.
AnsiConversion ansiToUtf8(std::string_view bytes, unsigned codePage, std::string& out) {
    const std::string from = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    // iconv_open's failure is the handle (iconv_t)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) return AnsiConversion::unknownCodePage;
    std::string text(bytes);
    // A character of any code page is at most 4 bytes of UTF-8 for each byte.
    out.assign(text.size() * 4 + 4, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t n = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (n == static_cast<std::size_t>(-1) || inLeft != 0) {
        out.clear();
        return AnsiConversion::notText;
    }
    out.resize(out.size() - toLeft);
    return AnsiConversion::done;
}

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    if (inotify_add_watch(fd, folder.c_str(),
                          IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        close(fd);
        return;
    }
    // The descriptor in the word where Windows keeps a HANDLE (0 is none).
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

FolderWatch::~FolderWatch() {
    if (handle_ != nullptr) close(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1));
}

bool FolderWatch::wait(int ms) {
    if (handle_ == nullptr) {
        sleepMs(ms);
        return false;
    }
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    // The events themselves do not matter, only that there were some.
    alignas(inotify_event) char events[4096];
    while (read(fd, events, sizeof events) > 0) {
    }
    return true;
}

}  // namespace os
