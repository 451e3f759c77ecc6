#include <dlfcn.h>

#include "host/load/loader.h"

namespace host::loader {

void* open(const std::filesystem::path& path, std::string& error) {
    // RTLD_LOCAL keeps two copies of a plugin loaded from different folders
    // from seeing each other's symbols.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
    }
    return library;
}

RawFunction symbol(void* library, const char* name) {
    return reinterpret_cast<RawFunction>(dlsym(library, name));
}

void close(void* library) { dlclose(library); }

NativeFormat nativeFormat() {
#if defined(__x86_64__)
    return {"ELF", "x86-64", ".so"};
#elif defined(__i386__)
    return {"ELF", "x86", ".so"};
#elif defined(__aarch64__)
    return {"ELF", "AArch64", ".so"};
#else
    return {"ELF", "unknown", ".so"};
#endif
}

}  // namespace host::loader
