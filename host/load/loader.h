// Loading a shared library by path and finding its symbols: the one seam that
// differs between dlopen and LoadLibraryW. Everything above it is portable.
#pragma once

#include <filesystem>
#include <string>

namespace host::loader {

// A symbol as the loader hands it out; callers cast it to the real type.
using RawFunction = void (*)();

// The library at `path`, or nullptr with `error` set to the system's reason
// (in UTF-8).
void* open(const std::filesystem::path& path, std::string& error);

// The exported function `name`, or nullptr.
RawFunction symbol(void* library, const char* name);

void close(void* library);

// What this build of atshost can load, to explain a refused file.
struct NativeFormat {
    const char* container;  // "ELF" or "PE"
    const char* machine;    // as binary_format.h names machines
    const char* extension;  // ".so" or ".dll"
};
NativeFormat nativeFormat();

}  // namespace host::loader
