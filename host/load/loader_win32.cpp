#include <windows.h>

#include "host/load/loader.h"
#include "host/load/utf8_path.h"

namespace host::loader {

void* open(const std::filesystem::path& path, std::string& error) {
    // No error dialog boxes for a missing dependency or a bad image.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The wide call: a folder name outside the ANSI code page stays whole.
    HMODULE library = LoadLibraryW(path.c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr) {
        wchar_t text[512] = {};
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, text, 512, nullptr);
        std::string reason = utf8FromWide(std::wstring_view(text, n));
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        error = "LoadLibraryW failed with error " + std::to_string(code) +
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
