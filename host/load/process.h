// Running atshost itself as a child process with a time limit: the seam
// between fork/exec/waitpid and CreateProcess/WaitForSingleObject.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host::process {

// The program's arguments after its own name, in UTF-8. On Windows they come
// from the wide command line: argv holds them in the ANSI code page, which
// loses any character outside it.
std::vector<std::string> arguments(int argc, char** argv);

struct ChildResult {
    enum Kind { exited, crashed, timedOut, failedToStart } kind = failedToStart;
    int exitCode = 0;
    std::string reason;  // for crashed/timedOut/failedToStart: what happened
    double seconds = 0;
};

// Runs `exe` with `args`, its standard output and error going to `logFile`
// (all three paths and the arguments in UTF-8); kills it after
// `timeoutSeconds`.
ChildResult run(const std::string& exe, const std::vector<std::string>& args,
                const std::string& logFile, double timeoutSeconds);

// Called first thing in a child: a crash must end the process at once with
// its cause, not open a debugger or a dialog box.
void prepareChild();

// From now on a crash prints "atshost: the plugin crashed (CAUSE) CONTEXT"
// on standard error and ends the process with status kCrashStatus. The
// context is what setCrashContext last gave.
inline constexpr int kCrashStatus = 3;
void reportCrashes();
// Also starts a call under watch (below).
void setCrashContext(const char* text);
// A placeholder's value in a text made once and filled in later, many times
// or where nothing may allocate: the text is split at it. A control
// character, which no text holds.
inline constexpr const char* kFilledLater = "\x1F";

// From watchCalls() on, one call into the plugin that lasts longer than
// `seconds` stops the process: "atshost: the plugin hung (no return within
// N s; stopped) CONTEXT" on standard error, then the keeper runs and the
// process ends with kCrashStatus, whatever the plugin's thread is doing. A
// watchdog thread looks at the call under watch every tenth of a second
// (a hung call is stopped at most that much after its limit); the calling
// thread, the only one that may start calls, only counts them. A call
// starts with setCrashContext() or enterCall() and lasts until the next one
// or leavePlugin().
void watchCalls(int seconds);
void enterCall(std::uint64_t index);
void leavePlugin();
// For calls started with enterCall(): the hang's context from the call's
// index, made only once a call has hung.
void describeCalls(std::function<std::string(std::uint64_t index)> describe);
// What must be kept when a hang or a crash ends the process (a recording):
// run on the watchdog's thread before the process ends. A crash hands over
// to it and waits at most kKeepWaitMs, since a crashed plugin may have left
// the heap locked.
inline constexpr int kKeepWaitMs = 5000;
void setKeeper(std::function<void()> keep);

}  // namespace host::process
