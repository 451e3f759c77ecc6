// Loading a shared library by path and finding its symbols, and the file of
// the code that is running: the one seam between dlopen and LoadLibrary for
// atshost and the recording proxy alike. Paths stay wide on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace os {

// A symbol as the loader hands it out; callers cast it to the real type.
using RawFunction = void (*)();

// The library at `path`, or nullptr with `error` set to the system's reason
// (in UTF-8). Its own dependencies are looked for beside it, and the system
// shows no dialog box for one that is missing or broken.
void* openLibrary(const std::filesystem::path& path, std::string& error);

// The exported function `name`, or nullptr.
RawFunction symbol(void* library, const char* name);

void closeLibrary(void* library);

// Whether a library that openLibrary returned is the one this code is
// linked into (a system that hands back the module already loaded under
// that name).
bool isOwnModule(void* library);

// The library or program this code is linked into; `fallback` (in the
// current folder) when the system cannot say.
std::filesystem::path ownModuleFile(const char* fallback);

// The running program's own file, for starting a copy of it.
std::filesystem::path ownProgram();

// What this build can load, to explain a refused file.
struct NativeFormat {
    const char* container;  // "ELF" or "PE"
    const char* machine;    // "x86-64", "x86", "AArch64"
    const char* extension;  // ".so" or ".dll"
};
NativeFormat nativeFormat();

}  // namespace os
