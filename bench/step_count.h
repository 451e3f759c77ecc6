// Instructions that one call executes inside a loaded library, counted by
// stepping the processor through it an instruction at a time: the inclusive
// count callgrind gives natively, for the library valgrind cannot run (the
// Windows DLL, under Wine or on Windows).
#pragma once

#include <cstdint>

namespace stepcount {

// Counts in the library that holds `code` from now on. False when the
// library or the handler that counts cannot be found.
bool watch(const void* code);
// Sets the trap flag: the steps that follow are counted from the first one
// inside the library until the code leaves it.
void arm();
// What the call since arm() executed inside the library; -1 when it left the
// library before returning (a call into another one), which no count covers.
std::int64_t taken();

}  // namespace stepcount
