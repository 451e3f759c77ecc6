/*
 * Compares two listings of /proc/self/task: noteThreads() keeps the first, and stallNewThreads()
 * signals each thread id absent from it, whose handler then never returns. noteThreads() has to
 * run first, since against an empty set the caller would signal itself too.
 */
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>

#include "recorder/tests/host_faults.h"

namespace {

std::set<long> noted;

std::set<long> threads() {
    std::set<long> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::stol(e->d_name));
        closedir(d);
    }
    return ids;
}

// The stopped thread stays in its signal handler: only async-signal-safe
// calls here.
void stall(int) {
    for (;;) {
        // nanosleep returns after a second, or sooner on another signal, hence the endless loop.
        timespec t{1, 0};
        nanosleep(&t, nullptr);
    }
}

}  // namespace

void killSelf() {
    kill(getpid(), SIGKILL);
    std::abort();
}

void limitFileSize(long bytes) {
    // Soft and hard limit alike, so an unprivileged process cannot raise it again.
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

void noteThreads() { noted = threads(); }

int stallNewThreads() {
    struct sigaction a {};
    a.sa_handler = stall;
    sigemptyset(&a.sa_mask);
    sigaction(SIGUSR2, &a, nullptr);
    int n = 0;
    for (long id : threads())
        if (!noted.count(id) && syscall(SYS_tgkill, getpid(), id, SIGUSR2) == 0) ++n;
    return n;
}
