/*
 * Computes CRC-32 with tables built at compile time. The main loop folds in eight bytes per step,
 * one table for each, and a byte loop takes the last zero to seven.
 */
#include "recording/crc32.h"

#include <array>

namespace rec {
namespace {

// Eight tables, so that eight bytes are taken per step: a recording is
// checked block by block on every reading of it.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// t[0] advances the CRC by one byte, lowest bit first; t[k][i] is the effect of byte i followed by
// k zero bytes.
constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
    return t;
}
constexpr Tables kTables = makeTables();

}  // namespace

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    const auto& t = kTables;
    // Undoes the inversion made on return, so crc32(b, n, crc32(a, m)) is the CRC of a followed by
    // b.
    crc = ~crc;
    for (; size >= 8; size -= 8, p += 8) {
        const std::uint32_t lo =
            crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        // The first byte has seven more behind it in this step, hence t[7]; the last has none,
        // hence t[0].
        crc = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; --size, ++p) crc = t[0][(crc ^ *p) & 0xff] ^ (crc >> 8);
    return ~crc;
}

}  // namespace rec
