/*
 * Sends itself SIGKILL, which no handler can catch; abort() keeps the [[noreturn]] promise.
 */
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "recorder/tests/kill_self.h"

void killSelf() {
    kill(getpid(), SIGKILL);
    std::abort();
}
