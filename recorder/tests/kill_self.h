// Ends the process at once, as a host killed from outside would end:
// SIGKILL natively, TerminateProcess under Windows. Nothing runs after it.
#pragma once

[[noreturn]] void killSelf();
