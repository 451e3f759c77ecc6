// x64 exports that break the convention's rules, one rule each.
asm(R"(
    .text
    .globl faultLoad
faultLoad:                      # changes RBX
    movq    $1, %rbx
    ret
    .globl faultDispose
faultDispose:                   # changes RBP
    movq    $2, %rbp
    ret
    .globl faultHornBlow
faultHornBlow:                  # changes RDI
    movq    $3, %rdi
    ret
    .globl faultSetSignal
faultSetSignal:                 # changes RSI
    movq    $4, %rsi
    ret
    .globl faultSetPower
faultSetPower:                  # changes R12
    movq    $5, %r12
    ret
    .globl faultSetBrake
faultSetBrake:                  # changes R13
    movq    $6, %r13
    ret
    .globl faultSetReverser
faultSetReverser:               # changes R14
    movq    $7, %r14
    ret
    .globl faultKeyDown
faultKeyDown:                   # changes R15
    movq    $8, %r15
    ret
    .globl faultDoorOpen
faultDoorOpen:                  # changes XMM6
    xorps   %xmm6, %xmm6
    ret
    .globl faultDoorClose
faultDoorClose:                 # changes XMM15
    pcmpeqb %xmm15, %xmm15
    ret
    .globl faultGetPluginVersion
faultGetPluginVersion:          # leaves the direction flag set
    movl    $0x20000, %eax
    std
    ret
    .globl faultInitialize
faultInitialize:                # changes the x87 precision
    subq    $8, %rsp
    fnstcw  (%rsp)
    xorw    $0x300, (%rsp)
    fldcw   (%rsp)
    addq    $8, %rsp
    ret
    .globl faultSetVehicleSpec
faultSetVehicleSpec:            # changes the SSE rounding mode
    subq    $8, %rsp
    stmxcsr (%rsp)
    xorl    $0x6000, (%rsp)
    ldmxcsr (%rsp)
    addq    $8, %rsp
    ret
    .globl faultSetBeaconData
faultSetBeaconData:             # leaves a value on the x87 stack
    fld1
    ret
    .globl faultKeyUp
faultKeyUp:                     # pops 8 bytes, as if it were 32-bit __stdcall
    ret     $8
    .globl faultElapse
faultElapse:                    # fills the result but returns another address
    movl    $0, (%rcx)
    movl    $0, 4(%rcx)
    movl    $0, 8(%rcx)
    movl    $0, 12(%rcx)
    xorl    %eax, %eax
    ret
)");
