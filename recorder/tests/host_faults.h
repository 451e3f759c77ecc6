// What can befall a host, for the recorder's fault tests.
#pragma once

// Ends the process at once, as a host killed from outside would end:
// SIGKILL natively, TerminateProcess under Windows. Nothing runs after it.
[[noreturn]] void killSelf();

// Files may grow to `bytes` at most (RLIMIT_FSIZE), as on a disk that is
// full; a no-op where there is no such limit.
void limitFileSize(long bytes);
