// Between the portable side of the call watch (call_watch.cpp) and the
// system's side (process_posix.cpp, process_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/load/process.h"

namespace host::process::detail {

// What setCrashContext last gave, read by the crash handlers.
extern char crashContext[1024];

// A crash report's words, in the language in use, are made when crashes are
// first reported, as a crash handler may not allocate: a text made with
// kFilledLater for the one placeholder that only the crash can fill, then
// split there.
struct SplitText {
    char before[256] = "";
    char after[256] = "";
};
void splitAtMark(const std::string& text, SplitText& into);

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
