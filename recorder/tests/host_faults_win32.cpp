#include <windows.h>

#include <cstdlib>

#include "recorder/tests/host_faults.h"

void killSelf() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::abort();
}

void limitFileSize(long) {}
