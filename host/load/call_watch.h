// Between the portable side of the call watch (call_watch.cpp) and the
// system's side (process_posix.cpp, process_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::process::detail {

// What setCrashContext last gave, read by the crash handlers.
extern char crashContext[1024];

// Portable: the watchdog's body; whether a crash may hand over to it.
void watchdogMain();
bool watching();

// The system's side.
bool startThread(void (*body)());
// Waits up to `us` for a crash to hand over; true when one did.
bool waitForCrash(std::uint64_t us);
// From a crash handler (no allocation, no lock): wakes the watchdog.
void handOverCrash();
void writeError(const char* text, std::size_t size);
// A monotonic clock in microseconds, coarse (a few milliseconds), which a
// limit of whole seconds allows; read by the watchdog only.
std::uint64_t coarseNowUs();
[[noreturn]] void endNow(int status);

}  // namespace host::process::detail
