// What can befall a host, for the recorder's fault tests.
#pragma once

// Ends the process at once, as a host killed from outside would end:
// SIGKILL natively, TerminateProcess under Windows. Nothing runs after it.
[[noreturn]] void killSelf();

// Files may grow to `bytes` at most (RLIMIT_FSIZE), as on a disk that is
// full; a no-op where there is no such limit.
void limitFileSize(long bytes);

// Notes the threads the process has now; stallNewThreads() then stops every
// thread started since (the recorder's writer), as a disk that stops
// answering would, for the rest of the process. Returns how many it stopped.
void noteThreads();
int stallNewThreads();
