// Running atshost itself as a child process with a time limit: the seam
// between fork/exec/waitpid and CreateProcess/WaitForSingleObject.
#pragma once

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
void setCrashContext(const char* text);

}  // namespace host::process
