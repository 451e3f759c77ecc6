#include <windows.h>

#include "host/load/loader.h"

namespace host::loader {

void* open(const std::string& path, std::string& error) {
    // No error dialog boxes for a missing dependency or a bad image.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path.c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr) {
        char text[512] = {};
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, text, sizeof text, nullptr);
        std::string reason(text, n);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        error = "LoadLibraryA failed with error " + std::to_string(code) +
                (reason.empty() ? "" : " (" + reason + ")");
    }
    return library;
}

RawFunction symbol(void* library, const char* name) {
    return reinterpret_cast<RawFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

NativeFormat nativeFormat() { return {"PE", sizeof(void*) == 8 ? "x86-64" : "x86", ".dll"}; }

}  // namespace host::loader
