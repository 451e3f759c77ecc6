/*
 * Hashes bytes with 64-bit FNV-1a: XOR first, then multiply, continuing from `hash`.
 */
#include "recording/format.h"

namespace rec {

std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace rec
