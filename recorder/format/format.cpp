/*
 * Maps an export to its C name and its number of arguments, and hashes blocks of bytes with 64-bit
 * FNV-1a.
 */
#include "recorder/format/format.h"

#include "abi/exports.h"

namespace rec {

const char* exportName(Export e) {
    // The names are string literals, so each view ends in a NUL.
    return callName(e).data();
}

int argumentCount(Export e) {
    switch (e) {
        case Export::Load:
        case Export::Dispose:
        case Export::DoorOpen:
        case Export::DoorClose:
        case Export::Elapse:
            return 0;
        case Export::SetVehicleSpec:
            return 5;
        case Export::SetBeaconData:
            return 4;
        // An export not listed above counts as taking one argument, so one with another count
        // needs its own case.
        default:
            return 1;
    }
}

// `hash` is the value so far: data hashed in pieces gives the same result as in one block, and an
// empty block returns it unchanged.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace rec
