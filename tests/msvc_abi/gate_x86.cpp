// The gate on 32-bit x86. The caller has pushed the arguments as __stdcall
// lays them out and called a stub, which puts its Gate in EAX. The gate
// copies the argument bytes to a stack of its own whose pointer is 4, 8 or 12
// modulo 16 at the call (the convention promises only 4-byte alignment), sets
// EBX, ESI, EDI and EBP to poison values and calls the export. Afterwards it
// notes how many bytes the callee popped (__stdcall: exactly its argument
// bytes), which preserved registers changed, whether the direction flag, the
// x87 stack or the x87 and SSE control words were left otherwise than found,
// and whether a record result came back with its address in EAX. Then it puts
// the caller's state back and returns as __stdcall would, so one faulty call
// does not derail the rest of the run.
#include "tests/msvc_abi/gate.h"

const char* const gateRegisterNames[32] = {
    "EBX",
    "ESI",
    "EDI",
    "EBP",
    "the direction flag",
    "the x87 stack depth",
    "the x87 control word",
    "the MXCSR control bits",
    "EAX (not the result record's address)",
};

// Bit skew / 4 for skews 4, 8 and 12.
const uint32_t gateSkewsRequired = 0xe;

// Gate offsets as gate.h asserts them: 0 argBytes, 4 hiddenResult, 8 calls,
// 12 skew, 16 skewsSeen, 20 badStack, 24 stackOffBy, 28 clobbered,
// 32 clobberCalls, 40 target.
asm(R"(
    .data
    .p2align 2
gateCurrent:    .long 0
gateTarget:     .long 0
gateCallSp:     .long 0
gatePop:        .long 0
gateResult:     .long 0, 0
gateFlags:      .long 0
gateScratch:    .long 0
# EBX, ESI, EDI, EBP, ESP (at the return address), x87 control and status
# words, MXCSR: the caller's.
gateSaved:      .long 0, 0, 0, 0, 0
gateSavedCw:    .long 0
gateSavedSw:    .long 0
gateSavedCsr:   .long 0

    .text
    .p2align 4
gateEnter:
    movl    %eax, gateCurrent
    movl    %ebx, gateSaved
    movl    %esi, gateSaved+4
    movl    %edi, gateSaved+8
    movl    %ebp, gateSaved+12
    movl    %esp, gateSaved+16
    fnstcw  gateSavedCw
    fnstsw  gateSavedSw
    stmxcsr gateSavedCsr

    # Next skew: 4, 8, 12, 4, ...
    movl    12(%eax), %edx
    addl    $4, %edx
    cmpl    $12, %edx
    jbe     1f
    movl    $4, %edx
1:  movl    %edx, 12(%eax)
    movl    %edx, %ecx
    shrl    $2, %ecx
    movl    $1, %ebx
    shll    %cl, %ebx
    orl     %ebx, 16(%eax)

    # The callee's stack, well below this one, then the arguments copied
    # onto it.
    leal    -1024(%esp), %edi
    subl    0(%eax), %edi
    andl    $-16, %edi
    addl    %edx, %edi
    movl    %edi, gateCallSp
    leal    4(%esp), %esi
    movl    0(%eax), %ecx
    cld
    rep movsb
    movl    40(%eax), %ecx
    movl    %ecx, gateTarget

    movl    gateCallSp, %esp
    movl    $0xb0b0b0b1, %ebx
    movl    $0x51515152, %esi
    movl    $0xd1d1d1d3, %edi
    movl    $0xbebebeb4, %ebp
    call    *gateTarget

    movl    %eax, gateResult
    movl    %edx, gateResult+4
    pushfl
    popl    gateFlags
    movl    %esp, %ecx
    subl    gateCallSp, %ecx            # bytes the callee popped
    xorl    %edx, %edx                  # what it changed, one bit each
    cmpl    $0xb0b0b0b1, %ebx
    je      1f
    orl     $0x1, %edx
1:  cmpl    $0x51515152, %esi
    je      1f
    orl     $0x2, %edx
1:  cmpl    $0xd1d1d1d3, %edi
    je      1f
    orl     $0x4, %edx
1:  cmpl    $0xbebebeb4, %ebp
    je      1f
    orl     $0x8, %edx
1:  testl   $0x400, gateFlags
    jz      1f
    orl     $0x10, %edx
1:  fnstcw  gateScratch
    movzwl  gateScratch, %eax
    cmpw    gateSavedCw, %ax
    je      1f
    orl     $0x40, %edx
1:  fnstsw  %ax                         # after the control word, which fninit resets
    xorw    gateSavedSw, %ax
    testw   $0x3800, %ax                # the stack top
    jz      1f
    orl     $0x20, %edx
    fninit
1:  stmxcsr gateScratch
    movl    gateScratch, %eax
    xorl    gateSavedCsr, %eax
    testl   $0xffc0, %eax               # not the sticky exception flags
    jz      1f
    orl     $0x80, %edx
1:  movl    gateCurrent, %ebx
    cmpl    $0, 4(%ebx)
    je      1f
    movl    gateSaved+16, %eax
    movl    4(%eax), %eax               # the result address the caller passed
    cmpl    %eax, gateResult
    je      1f
    orl     $0x100, %edx

1:  incl    8(%ebx)
    movl    0(%ebx), %eax
    movl    %eax, gatePop
    subl    %eax, %ecx
    jz      1f
    incl    20(%ebx)
    movl    %ecx, 24(%ebx)
1:  testl   %edx, %edx
    jz      1f
    orl     %edx, 28(%ebx)
    incl    32(%ebx)

1:  fldcw   gateSavedCw
    ldmxcsr gateSavedCsr
    cld
    movl    gateSaved+16, %esp
    movl    gateSaved, %ebx
    movl    gateSaved+4, %esi
    movl    gateSaved+8, %edi
    movl    gateSaved+12, %ebp
    movl    gateResult, %eax
    movl    gateResult+4, %edx
    popl    %ecx
    addl    gatePop, %esp
    jmp     *%ecx
)");

// One stub per export: its Gate in EAX (free at a __stdcall call), then the
// gate.
asm(R"(
    .macro gateStub name
    .text
    .globl _gateStub_\name
_gateStub_\name:
    movl    $_gate_\name, %eax
    jmp     gateEnter
    .endm
)");
#define DOORCTL_GATE_STUB(name) "    gateStub " #name "\n"
asm(DOORCTL_FOR_EACH_EXPORT(DOORCTL_GATE_STUB));
#undef DOORCTL_GATE_STUB
