// What kind of file a plugin path holds, read from its first bytes, so that a
// refused load can say "a 32-bit DLL" instead of a loader's bare error code.
#pragma once

#include <filesystem>
#include <string>

namespace host {

struct BinaryFormat {
    std::string container;  // "ELF", "PE", or empty when neither
    std::string machine;    // "x86-64", "x86", "AArch64", ... or "unknown"
};

// Reads the header of the file; an unreadable or foreign file gives an empty
// container.
BinaryFormat sniffBinary(const std::filesystem::path& file);

// Why this build cannot load the file, or empty when its format looks right.
std::string formatMismatch(const std::filesystem::path& file);

}  // namespace host
