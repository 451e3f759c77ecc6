#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "recorder/platform.h"

namespace rec::sys {
namespace {

void anchor() {}

struct ThreadStart {
    void (*body)(void*);
    void* argument;
    pthread_t id;
    sem_t done;  // posted once, when the body has returned
};

void* threadMain(void* p) {
    auto* s = static_cast<ThreadStart*>(p);
    // A file size limit turns a write past it into SIGXFSZ, which would end
    // the host. Blocked here, the write fails with EFBIG instead and the
    // recording stops while the host drives on.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    s->body(s->argument);
    sem_post(&s->done);
    return nullptr;
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat x {
    }, y{};
    if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool AppendFile::open(const std::filesystem::path& file, bool exclusive, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The descriptor in the word where Windows keeps a HANDLE (0 is none).
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
    return true;
}

bool AppendFile::write(const void* data, std::size_t size, std::string& error) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1);
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void AppendFile::close() {
    if (handle_ == nullptr) return;
    ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1));
    handle_ = nullptr;
}

bool Thread::start(void (*body)(void*), void* argument) {
    // The library is never unmapped from now on: an unload may come while
    // the writer still runs its code.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    auto* s = new ThreadStart{body, argument, {}, {}};
    sem_init(&s->done, 0, 0);
    if (pthread_create(&s->id, nullptr, threadMain, s) != 0) {
        sem_destroy(&s->done);
        delete s;
        return false;
    }
    handle_ = s;
    return true;
}

bool Thread::wait(std::uint64_t us) {
    auto* s = static_cast<ThreadStart*>(handle_);
    if (s == nullptr) return true;
    // The thread's own post wakes the wait: on the monotonic clock, so that
    // a change of the wall clock neither cuts it short nor stretches it.
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const std::uint64_t ns = static_cast<std::uint64_t>(until.tv_nsec) + us % 1000000 * 1000;
    until.tv_sec += static_cast<time_t>(us / 1000000 + ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    int r = 0;
    while ((r = sem_clockwait(&s->done, CLOCK_MONOTONIC, &until)) != 0 && errno == EINTR) {
    }
    if (r != 0) return false;
    pthread_join(s->id, nullptr);
    sem_destroy(&s->done);
    delete s;
    handle_ = nullptr;
    return true;
}

Wakeup::Wakeup() {
    auto* s = new sem_t;
    sem_init(s, 0, 0);
    handle_ = s;
}

Wakeup::~Wakeup() {
    auto* s = static_cast<sem_t*>(handle_);
    sem_destroy(s);
    delete s;
}

void Wakeup::signal() { sem_post(static_cast<sem_t*>(handle_)); }

void Wakeup::wait(int ms) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_nsec += static_cast<long>(ms) * 1000000L;
    t.tv_sec += t.tv_nsec / 1000000000L;
    t.tv_nsec %= 1000000000L;
    auto* s = static_cast<sem_t*>(handle_);
    while (sem_timedwait(s, &t) != 0 && errno == EINTR) {
    }
}

Latch::Latch() {
    auto* fds = new int[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    handle_ = fds;
}

Latch::~Latch() {
    auto* fds = static_cast<int*>(handle_);
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) ::close(fds[i]);
    delete[] fds;
}

void Latch::open() {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int*>(handle_)[1], &c, 1);
}

bool Latch::wait(int ms) {
    pollfd p{static_cast<int*>(handle_)[0], POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction before[std::size(kCrashSignals)];
void (*crashed)(std::uint32_t) = nullptr;
std::atomic<bool> handling{false};
// For a thread that has no stack of its own to handle a stack overflow on.
alignas(16) char crashStack[64 * 1024];

void onCrashSignal(int sig, siginfo_t*, void*) {
    if (!handling.exchange(true)) crashed(static_cast<std::uint32_t>(sig));
    // On to the handler there was before: put back, and the signal raised
    // again, which comes as this one returns.
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == sig) sigaction(sig, &before[i], nullptr);
    raise(sig);
}

}  // namespace

void catchCrashes(void (*onCrash)(std::uint32_t)) {
    if (crashed != nullptr) return;
    crashed = onCrash;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t s{};
        s.ss_sp = crashStack;
        s.ss_size = sizeof crashStack;
        sigaltstack(&s, nullptr);
    }
    struct sigaction a {};
    a.sa_sigaction = onCrashSignal;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&a.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        sigaction(kCrashSignals[i], &a, &before[i]);
}

const char* architecture() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__i386__)
    return "linux-x86";
#elif defined(__aarch64__)
    return "linux-arm64";
#else
    return "posix";
#endif
}

}  // namespace rec::sys
