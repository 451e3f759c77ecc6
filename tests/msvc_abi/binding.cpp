/*
 * Looks up each plugin export by name and points the host's call table at the gate stubs instead,
 * so every call made through the table is checked on the way. The gates, defined here, gather
 * counts and findings during the run, and the report reads them afterwards. Binding therefore
 * comes first, then the calls, then the report.
 */
#include "tests/msvc_abi/binding.h"

#include "tests/msvc_abi/gate.h"
#include "tests/msvc_abi/kernel32.h"

extern "C" {
#define DOORCTL_DEFINE_GATE(name) Gate gate_##name = {};
// C linkage keeps these names unmangled, because the stubs' assembly refers to them by symbol.
DOORCTL_FOR_EACH_EXPORT(DOORCTL_DEFINE_GATE)
#undef DOORCTL_DEFINE_GATE
}

namespace {

// Whether the callee pops its arguments: 32-bit __stdcall does, x64 never.
constexpr bool kCalleePops = sizeof(void*) == 4;

void listRegisters(Log& err, uint32_t bits) {
    const char* separator = "";
    for (int i = 0; i < 32; ++i) {
        if ((bits & (1u << i)) == 0) continue;
        // A set bit without a name in this architecture's table prints as "?".
        err.text(separator).text(gateRegisterNames[i] != nullptr ? gateRegisterNames[i] : "?");
        separator = ", ";
    }
}

int report(Log& err, const char* name, const Gate& g) {
    bool faulty = false;
    if (g.calls == 0 || (g.skewsSeen & gateSkewsRequired) != gateSkewsRequired) {
        err.text("fault: ").text(name).text(": called ").number(g.calls);
        err.text(" times, not at every stack skew (seen ").hex(g.skewsSeen).text(")").end();
        faulty = true;
    }
    if (g.badStack != 0) {
        err.text("fault: ").text(name).text(": popped ");
        // The offset comes from the last bad call: 4 bytes due and 4 too many prints "popped 8".
        // The cast keeps the sum signed.
        err.number(static_cast<int32_t>(g.argBytes) + g.stackOffBy).text(" bytes, must pop ");
        err.number(g.argBytes).text(" (").number(g.badStack).text(" of ").number(g.calls);
        err.text(" calls)").end();
        faulty = true;
    }
    if (g.clobberCalls != 0) {
        err.text("fault: ").text(name).text(": changed ");
        listRegisters(err, g.clobbered);
        err.text(" (").number(g.clobberCalls).text(" of ").number(g.calls).text(" calls)").end();
        faulty = true;
    }
    return faulty ? 1 : 0;
}

}  // namespace

bool bindThroughGates(void* module, PluginApi& api, Log& err) {
    bool found = true;
// A missing export doesn't stop the binding, so one run names them all. Its table entry still
// leads to a stub with a null target, so the table must not be called after a false return.
#define DOORCTL_BIND(name)                                                          \
    gate_##name.target = GetProcAddress(module, #name);                             \
    if (gate_##name.target == nullptr) {                                            \
        err.text("missing export: ").text(#name).end();                             \
        found = false;                                                              \
    }                                                                               \
    gate_##name.argBytes = kCalleePops ? HostCall<decltype(&::name)>::argBytes : 0; \
    gate_##name.hiddenResult = HostCall<decltype(&::name)>::hiddenResult;           \
    api.name = &gateStub_##name;
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_BIND)
#undef DOORCTL_BIND
    return found;
}

int reportGates(Log& err) {
    int faulty = 0;
    uint32_t calls = 0;
// An export adds at most 1 to the total, even when it prints several fault lines.
#define DOORCTL_REPORT(name)                   \
    faulty += report(err, #name, gate_##name); \
    calls += gate_##name.calls;
    DOORCTL_FOR_EACH_EXPORT(DOORCTL_REPORT)
#undef DOORCTL_REPORT
    err.text("checked ").number(calls).text(" calls of ").number(kExportCount);
    err.text(" exports: ").number(faulty).text(" broke the calling convention").end();
    return faulty;
}
