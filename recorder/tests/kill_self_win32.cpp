/*
 * Terminates its own process with exit code 137; abort() keeps the [[noreturn]] promise.
 */
#include <windows.h>

#include <cstdlib>

#include "recorder/tests/kill_self.h"

void killSelf() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::abort();
}
