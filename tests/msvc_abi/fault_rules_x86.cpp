// 32-bit exports that break the convention's other rules, one rule each.
asm(R"(
    .text
    .globl _faultLoad
_faultLoad:                     # changes EBX
    movl    $1, %ebx
    ret
    .globl _faultDispose
_faultDispose:                  # changes EDI
    movl    $2, %edi
    ret
    .globl _faultHornBlow
_faultHornBlow:                 # changes ESI
    movl    $3, %esi
    ret     $4
    .globl _faultSetSignal
_faultSetSignal:                # changes EBP
    movl    $4, %ebp
    ret     $4
    .globl _faultDoorOpen
_faultDoorOpen:                 # leaves the direction flag set
    std
    ret
    .globl _faultDoorClose
_faultDoorClose:                # leaves a value on the x87 stack
    fld1
    ret
    .globl _faultKeyUp
_faultKeyUp:                    # changes the x87 precision
    subl    $4, %esp
    fnstcw  (%esp)
    xorw    $0x300, (%esp)
    fldcw   (%esp)
    addl    $4, %esp
    ret     $4
    .globl _faultSetReverser
_faultSetReverser:              # changes the SSE rounding mode
    subl    $4, %esp
    stmxcsr (%esp)
    xorl    $0x6000, (%esp)
    ldmxcsr (%esp)
    addl    $4, %esp
    ret     $4
    .globl _faultSetPower
_faultSetPower:                 # pops 8 bytes for its 4
    ret     $8
    .globl _faultElapse
_faultElapse:                   # fills the result but returns another address
    movl    4(%esp), %eax
    movl    $0, (%eax)
    movl    $0, 4(%eax)
    movl    $0, 8(%eax)
    movl    $0, 12(%eax)
    xorl    %eax, %eax
    ret     $52
)");
