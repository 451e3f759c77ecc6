/*
 * Compares two snapshots of this process's threads: noteThreads() keeps the first, and
 * stallNewThreads() suspends those that are only in the second.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdlib>
#include <set>

#include "recorder/tests/host_faults.h"

namespace {

std::set<DWORD> noted;

std::set<DWORD> threads() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    // The snapshot holds the threads of the whole system, hence the owner check.
    for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(t.th32ThreadID);
    CloseHandle(snap);
    return ids;
}

}  // namespace

void killSelf() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::abort();
}

void limitFileSize(long) {}

void noteThreads() { noted = threads(); }

int stallNewThreads() {
    int n = 0;
    for (DWORD id : threads()) {
        // Suspending the calling thread would keep this function from returning.
        if (noted.count(id) || id == GetCurrentThreadId()) continue;
        if (HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id)) {
            // Closing the handle does not resume the thread.
            if (SuspendThread(h) != static_cast<DWORD>(-1)) ++n;
            CloseHandle(h);
        }
    }
    return n;
}
