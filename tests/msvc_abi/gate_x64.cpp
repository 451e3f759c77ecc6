// The gate on x64 (the Microsoft convention). The caller has put the
// arguments in RCX, RDX, R8 and R9 (records of more than 8 bytes as pointers
// to copies, a record result's address first) and called a stub, which puts
// its Gate in RAX. The gate leaves the argument registers alone, moves to a
// stack of its own, 16-aligned at the call with the callee's 32 bytes of
// home space above it, sets RBX, RBP, RDI, RSI, R12-R15 and XMM6-XMM15 to
// poison values and calls the export. Afterwards it notes whether the stack
// pointer came back where it was, which preserved registers changed, whether
// the direction flag, the x87 stack or the x87 and SSE control words were
// left otherwise than found, and whether a record result came back with its
// address in RAX; then it puts the caller's state back and returns. No export
// returns a floating-point value, so XMM0 is free afterwards.
#include "tests/msvc_abi/gate.h"

const char* const gateRegisterNames[32] = {
    "RBX",
    "RBP",
    "RDI",
    "RSI",
    "R12",
    "R13",
    "R14",
    "R15",
    "XMM6",
    "XMM7",
    "XMM8",
    "XMM9",
    "XMM10",
    "XMM11",
    "XMM12",
    "XMM13",
    "XMM14",
    "XMM15",
    "the direction flag",
    "the x87 stack depth",
    "the x87 control word",
    "the MXCSR control bits",
    "RAX (not the result record's address)",
};

// Every call is 16-aligned, as the convention requires: skew 0 only.
const uint32_t gateSkewsRequired = 0x1;

// Gate offsets as gate.h asserts them: 4 hiddenResult, 8 calls, 16 skewsSeen,
// 20 badStack, 24 stackOffBy, 28 clobbered, 32 clobberCalls, 40 target.
asm(R"(
    .data
    .p2align 4
# XMM6 to XMM15, indexed by register number (slots 0 to 5 unused).
gatePoisonXmm:
    .quad 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
    .quad 0x6666666666666666, 0x0606060606060606
    .quad 0x7777777777777777, 0x0707070707070707
    .quad 0x8888888888888888, 0x0808080808080808
    .quad 0x9999999999999999, 0x0909090909090909
    .quad 0xaaaaaaaaaaaaaaaa, 0x0a0a0a0a0a0a0a0a
    .quad 0xbbbbbbbbbbbbbbbb, 0x0b0b0b0b0b0b0b0b
    .quad 0xcccccccccccccccc, 0x0c0c0c0c0c0c0c0c
    .quad 0xdddddddddddddddd, 0x0d0d0d0d0d0d0d0d
    .quad 0xeeeeeeeeeeeeeeee, 0x0e0e0e0e0e0e0e0e
    .quad 0xffffffffffffffff, 0x0f0f0f0f0f0f0f0f
# The caller's XMM6 to XMM15.
gateSavedXmm:   .space 160
gateCurrent:    .quad 0
gateTarget:     .quad 0
gateCallSp:     .quad 0
gateResultAt:   .quad 0
gateResult:     .quad 0
gateFlags:      .quad 0
# RBX, RBP, RDI, RSI, R12-R15, RSP (at the return address): the caller's.
gateSaved:      .quad 0, 0, 0, 0, 0, 0, 0, 0, 0
gateSavedCw:    .long 0
gateSavedSw:    .long 0
gateSavedCsr:   .long 0
gateScratch:    .long 0
)"
    R"(
    .text
    .p2align 4
gateEnter:
    movq    %rax, gateCurrent(%rip)
    movq    %rbx, gateSaved(%rip)
    movq    %rbp, gateSaved+8(%rip)
    movq    %rdi, gateSaved+16(%rip)
    movq    %rsi, gateSaved+24(%rip)
    movq    %r12, gateSaved+32(%rip)
    movq    %r13, gateSaved+40(%rip)
    movq    %r14, gateSaved+48(%rip)
    movq    %r15, gateSaved+56(%rip)
    movq    %rsp, gateSaved+64(%rip)
    movdqu  %xmm6, gateSavedXmm(%rip)
    movdqu  %xmm7, gateSavedXmm+16(%rip)
    movdqu  %xmm8, gateSavedXmm+32(%rip)
    movdqu  %xmm9, gateSavedXmm+48(%rip)
    movdqu  %xmm10, gateSavedXmm+64(%rip)
    movdqu  %xmm11, gateSavedXmm+80(%rip)
    movdqu  %xmm12, gateSavedXmm+96(%rip)
    movdqu  %xmm13, gateSavedXmm+112(%rip)
    movdqu  %xmm14, gateSavedXmm+128(%rip)
    movdqu  %xmm15, gateSavedXmm+144(%rip)
    fnstcw  gateSavedCw(%rip)
    fnstsw  gateSavedSw(%rip)
    stmxcsr gateSavedCsr(%rip)

    orl     $1, 16(%rax)
    movq    %rcx, gateResultAt(%rip)    # a record result's address, if any
    movq    40(%rax), %r11
    movq    %r11, gateTarget(%rip)

    leaq    -1024(%rsp), %r11
    andq    $-16, %r11
    movq    %r11, %rsp
    movq    %rsp, gateCallSp(%rip)
    movabsq $0xb0b0b0b0b0b0b0b1, %rbx
    movabsq $0xbebebebebebebeb2, %rbp
    movabsq $0xd1d1d1d1d1d1d1d3, %rdi
    movabsq $0x5151515151515154, %rsi
    movabsq $0x1212121212121215, %r12
    movabsq $0x1313131313131316, %r13
    movabsq $0x1414141414141417, %r14
    movabsq $0x1515151515151518, %r15
    movdqu  gatePoisonXmm+96(%rip), %xmm6
    movdqu  gatePoisonXmm+112(%rip), %xmm7
    movdqu  gatePoisonXmm+128(%rip), %xmm8
    movdqu  gatePoisonXmm+144(%rip), %xmm9
    movdqu  gatePoisonXmm+160(%rip), %xmm10
    movdqu  gatePoisonXmm+176(%rip), %xmm11
    movdqu  gatePoisonXmm+192(%rip), %xmm12
    movdqu  gatePoisonXmm+208(%rip), %xmm13
    movdqu  gatePoisonXmm+224(%rip), %xmm14
    movdqu  gatePoisonXmm+240(%rip), %xmm15
    callq   *gateTarget(%rip)

    movq    %rax, gateResult(%rip)
    pushfq
    popq    gateFlags(%rip)
    movq    %rsp, %rcx
    subq    gateCallSp(%rip), %rcx      # must be 0: the caller pops
    xorl    %edx, %edx                  # what the callee changed, one bit each
    movabsq $0xb0b0b0b0b0b0b0b1, %r11
    cmpq    %r11, %rbx
    je      1f
    orl     $0x1, %edx
1:  movabsq $0xbebebebebebebeb2, %r11
    cmpq    %r11, %rbp
    je      1f
    orl     $0x2, %edx
1:  movabsq $0xd1d1d1d1d1d1d1d3, %r11
    cmpq    %r11, %rdi
    je      1f
    orl     $0x4, %edx
1:  movabsq $0x5151515151515154, %r11
    cmpq    %r11, %rsi
    je      1f
    orl     $0x8, %edx
1:  movabsq $0x1212121212121215, %r11
    cmpq    %r11, %r12
    je      1f
    orl     $0x10, %edx
1:  movabsq $0x1313131313131316, %r11
    cmpq    %r11, %r13
    je      1f
    orl     $0x20, %edx
1:  movabsq $0x1414141414141417, %r11
    cmpq    %r11, %r14
    je      1f
    orl     $0x40, %edx
1:  movabsq $0x1515151515151518, %r11
    cmpq    %r11, %r15
    je      1f
    orl     $0x80, %edx
1:
    .irp n, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    movdqu  gatePoisonXmm+\n*16(%rip), %xmm0
    pcmpeqb %xmm\n, %xmm0
    pmovmskb %xmm0, %eax
    cmpl    $0xffff, %eax
    je      1f
    orl     $(1 << (\n + 2)), %edx
1:
    .endr
    testl   $0x400, gateFlags(%rip)
    jz      1f
    orl     $0x40000, %edx
1:  fnstcw  gateScratch(%rip)
    movzwl  gateScratch(%rip), %eax
    cmpw    gateSavedCw(%rip), %ax
    je      1f
    orl     $0x100000, %edx
1:  fnstsw  %ax                         # after the control word, which fninit resets
    xorw    gateSavedSw(%rip), %ax
    testw   $0x3800, %ax                # the stack top
    jz      1f
    orl     $0x80000, %edx
    fninit
1:  stmxcsr gateScratch(%rip)
    movl    gateScratch(%rip), %eax
    xorl    gateSavedCsr(%rip), %eax
    testl   $0xffc0, %eax               # not the sticky exception flags
    jz      1f
    orl     $0x200000, %edx
1:  movq    gateCurrent(%rip), %rbx
    cmpl    $0, 4(%rbx)
    je      1f
    movq    gateResultAt(%rip), %rax
    cmpq    %rax, gateResult(%rip)
    je      1f
    orl     $0x400000, %edx

1:  incl    8(%rbx)
    testq   %rcx, %rcx
    jz      1f
    incl    20(%rbx)
    movl    %ecx, 24(%rbx)
1:  testl   %edx, %edx
    jz      1f
    orl     %edx, 28(%rbx)
    incl    32(%rbx)

1:  fldcw   gateSavedCw(%rip)
    ldmxcsr gateSavedCsr(%rip)
    cld
    movq    gateSaved+64(%rip), %rsp
    movq    gateSaved(%rip), %rbx
    movq    gateSaved+8(%rip), %rbp
    movq    gateSaved+16(%rip), %rdi
    movq    gateSaved+24(%rip), %rsi
    movq    gateSaved+32(%rip), %r12
    movq    gateSaved+40(%rip), %r13
    movq    gateSaved+48(%rip), %r14
    movq    gateSaved+56(%rip), %r15
    movdqu  gateSavedXmm(%rip), %xmm6
    movdqu  gateSavedXmm+16(%rip), %xmm7
    movdqu  gateSavedXmm+32(%rip), %xmm8
    movdqu  gateSavedXmm+48(%rip), %xmm9
    movdqu  gateSavedXmm+64(%rip), %xmm10
    movdqu  gateSavedXmm+80(%rip), %xmm11
    movdqu  gateSavedXmm+96(%rip), %xmm12
    movdqu  gateSavedXmm+112(%rip), %xmm13
    movdqu  gateSavedXmm+128(%rip), %xmm14
    movdqu  gateSavedXmm+144(%rip), %xmm15
    movq    gateResult(%rip), %rax
    retq
)");

// One stub per export: its Gate in RAX (neither an argument register nor
// preserved), then the gate.
asm(R"(
    .macro gateStub name
    .text
    .globl gateStub_\name
gateStub_\name:
    leaq    gate_\name(%rip), %rax
    jmp     gateEnter
    .endm
)");
#define DOORCTL_GATE_STUB(name) "    gateStub " #name "\n"
asm(DOORCTL_FOR_EACH_EXPORT(DOORCTL_GATE_STUB));
#undef DOORCTL_GATE_STUB
