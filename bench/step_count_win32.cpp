#include <windows.h>

#include <atomic>
#include <cstdint>

#include "bench/step_count.h"

namespace stepcount {
namespace {

constexpr DWORD kTrapFlag = 0x100;

std::uintptr_t begin = 0;
std::uintptr_t end = 0;
// 0: stepping towards the library; 1: inside it; 2: returned; 3: left it early.
// Atomics, since the handler changes them between the caller's own reads.
std::atomic<int> phase = 2;
std::atomic<std::int64_t> steps = 0;
std::uintptr_t returnTo = 0;  // set on entry: where the call goes back to

std::uintptr_t instructionOf(const CONTEXT& c) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(c.Rip);
#else
    return static_cast<std::uintptr_t>(c.Eip);
#endif
}

std::uintptr_t stackTop(const CONTEXT& c) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(c.Rsp);
#else
    return static_cast<std::uintptr_t>(c.Esp);
#endif
}

LONG CALLBACK onStep(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || phase >= 2)
        return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT& c = *e->ContextRecord;
    const std::uintptr_t ip = instructionOf(c);
    const bool inside = ip >= begin && ip < end;
    if (phase == 0 && inside) {
        // The first instruction of the call: the return address is on top.
        returnTo = *reinterpret_cast<const std::uintptr_t*>(stackTop(c));
        phase = 1;
    }
    if (phase == 1 && !inside) {
        phase = ip == returnTo ? 2 : 3;
        return EXCEPTION_CONTINUE_EXECUTION;  // the trap flag stays clear
    }
    if (phase == 1) ++steps;
    c.EFlags |= kTrapFlag;
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

bool watch(const void* code) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(code), &module))
        return false;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    begin = reinterpret_cast<std::uintptr_t>(base);
    end = begin + nt->OptionalHeader.SizeOfImage;
    return AddVectoredExceptionHandler(1, onStep) != nullptr;
}

void arm() {
    steps = 0;
    phase = 0;
    // The flag takes effect after the instruction that sets it: every
    // instruction from here to the library's first is stepped, not counted.
#if defined(__x86_64__)
    asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq" ::: "memory", "cc");
#else
    asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl" ::: "memory", "cc");
#endif
}

std::int64_t taken() { return phase == 2 ? steps.load() : -1; }

}  // namespace stepcount
