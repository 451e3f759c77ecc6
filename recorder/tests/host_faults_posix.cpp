#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "recorder/tests/host_faults.h"

void killSelf() {
    kill(getpid(), SIGKILL);
    std::abort();
}

void limitFileSize(long bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}
