// Checked calls into the plugin. Each export is called through a gate: a stub
// that the caller's compiler calls exactly as it would call the export, and
// that calls the export in turn on a stack of its own, with every register the
// callee must preserve set to a poison value, and looks afterwards at what the
// callee left behind. Only the gate code knows the architecture
// (gate_x86.cpp, gate_x64.cpp); it keeps its findings in one Gate per export.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "abi/exports.h"

extern "C" {

// Read and written by the gate's assembly at fixed offsets.
struct Gate {
    uint32_t argBytes;      // what the callee must pop: its __stdcall argument bytes (x86)
    uint32_t hiddenResult;  // 1 when the result comes back through a pointer passed first
    uint32_t calls;
    uint32_t skew;          // the stack pointer modulo 16 at the last call
    uint32_t skewsSeen;     // bit skew / 4 for every skew used
    uint32_t badStack;      // calls after which the stack pointer was not where it must be
    int32_t stackOffBy;     // by how many bytes, at the last of them (positive: popped too many)
    uint32_t clobbered;     // bits of gateRegisterNames found changed, over all calls
    uint32_t clobberCalls;  // calls that changed any of them
    uint32_t reserved;
    void(__stdcall* target)();  // the export
};

// Each stub has its export's type; its symbol is spelt out, since the
// assembly defines it without the @bytes that a 32-bit __stdcall name takes.
#define DOORCTL_GATE_STRING(x) #x
#define DOORCTL_GATE_SYMBOL(prefix, name) DOORCTL_GATE_STRING(prefix) #name
#define DOORCTL_DECLARE_GATE(name)        \
    extern Gate gate_##name;              \
    decltype(::name) gateStub_##name asm( \
        DOORCTL_GATE_SYMBOL(__USER_LABEL_PREFIX__, gateStub_##name));
DOORCTL_FOR_EACH_EXPORT(DOORCTL_DECLARE_GATE)
#undef DOORCTL_DECLARE_GATE

}  // extern "C"

static_assert(offsetof(Gate, argBytes) == 0);
static_assert(offsetof(Gate, hiddenResult) == 4);
static_assert(offsetof(Gate, calls) == 8);
static_assert(offsetof(Gate, skew) == 12);
static_assert(offsetof(Gate, skewsSeen) == 16);
static_assert(offsetof(Gate, badStack) == 20);
static_assert(offsetof(Gate, stackOffBy) == 24);
static_assert(offsetof(Gate, clobbered) == 28);
static_assert(offsetof(Gate, clobberCalls) == 32);
static_assert(offsetof(Gate, target) == 40);

// What each bit of Gate::clobbered stands for, on this architecture.
extern const char* const gateRegisterNames[32];
// The skews (bit skew / 4) every export must have been called with.
extern const uint32_t gateSkewsRequired;

// The Microsoft convention returns records of more than 8 bytes through a
// pointer that the caller passes before the arguments.
template <class R>
inline constexpr uint32_t hiddenResultOf = sizeof(R) > 8 ? 1 : 0;
template <>
inline constexpr uint32_t hiddenResultOf<void> = 0;

// How the host calls an export of this type: __stdcall, spelt out here
// rather than taken from abi/exports.h, so that a declaration that lost it
// stops the build (on x64 the keyword means nothing and every type passes).
template <class F>
struct HostCall {
    static constexpr bool stdcall = false;
};
template <class R, class... A>
struct HostCall<R(__stdcall*)(A...)> {
    static constexpr bool stdcall = true;
    static constexpr uint32_t hiddenResult = hiddenResultOf<R>;
    // What a 32-bit callee pops: each argument in 4-byte slots, and the
    // hidden result pointer.
    static constexpr uint32_t argBytes = hiddenResult * 4 + (0u + ... + ((sizeof(A) + 3) / 4 * 4));
    // On x64 the gate passes the four argument registers through and copies
    // no stack arguments.
    static constexpr bool inRegisters = sizeof...(A) + hiddenResult <= 4;
};

#define DOORCTL_CHECK_CALL(name)                                             \
    static_assert(HostCall<decltype(&::name)>::stdcall,                      \
                  #name " is not declared __stdcall, as the host calls it"); \
    static_assert(HostCall<decltype(&::name)>::inRegisters,                  \
                  #name " takes arguments on the stack on x64, which the gate does not copy");
DOORCTL_FOR_EACH_EXPORT(DOORCTL_CHECK_CALL)
#undef DOORCTL_CHECK_CALL
