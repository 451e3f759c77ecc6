// A host for the plugin DLL that shares nothing with it but the interface:
// no C or C++ library, no headers but the compiler's own <stdint.h> and
// <stddef.h>, its own entry point, so that any compiler for the platform can
// build it, and the same source gives two hosts whose logs must agree. It
// loads the DLL given on its command line, drives the stops of drive.cpp
// through gates that check the calling convention on every call, writes the
// log to standard output and the gates' findings to standard error.
//   host PLUGIN.dll     exit status 0, 1 when an export broke the convention,
//                       2 when the plugin cannot be loaded
#include "tests/msvc_abi/binding.h"
#include "tests/msvc_abi/drive.h"
#include "tests/msvc_abi/kernel32.h"
#include "tests/msvc_abi/log.h"

namespace {

constinit Log out;
constinit Log err;
wchar_t pluginPath[4096];

// The first argument after the program's name, without quotes; nullptr when
// there is none.
const wchar_t* firstArgument(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line != 0 && *line != L'"') ++line;
        if (*line == L'"') ++line;
    } else {
        while (*line != 0 && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    const bool quoted = *line == L'"';
    if (quoted) ++line;
    unsigned n = 0;
    for (; *line != 0 && n + 1 < sizeof pluginPath / sizeof pluginPath[0]; ++line) {
        if (quoted ? *line == L'"' : (*line == L' ' || *line == L'\t')) break;
        pluginPath[n++] = *line;
    }
    pluginPath[n] = 0;
    return n == 0 ? nullptr : pluginPath;
}

[[noreturn]] void finish(uint32_t status) {
    out.flush();
    err.flush();
    ExitProcess(status);
}

}  // namespace

extern "C" [[noreturn]] void start() {
    out.open(GetStdHandle(kStdOutput));
    err.open(GetStdHandle(kStdError));
    const wchar_t* path = firstArgument(GetCommandLineW());
    if (path == nullptr) {
        err.text("usage: host PLUGIN.dll").end();
        finish(2);
    }
    void* module = LoadLibraryW(path);
    if (module == nullptr) {
        err.text("cannot load ").text(path).end();
        finish(2);
    }
    PluginApi api{};
    if (!bindThroughGates(module, api, err)) finish(2);
    driveStops(api, out);
    FreeLibrary(module);
    finish(reportGates(err) == 0 ? 0 : 1);
}
