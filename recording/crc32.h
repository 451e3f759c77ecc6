// CRC-32 (the IEEE polynomial, as zlib computes it) over the bytes of a block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rec {

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace rec
