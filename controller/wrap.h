// Two's-complement int32 arithmetic. The host's clock and the beacon values are
// arbitrary int32s, and the door logic is defined to wrap where they overflow;
// signed overflow in C++ is undefined, so every such operation goes through here.
#pragma once

#include <cstdint>

namespace wrap {

constexpr std::int32_t add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// |x| with -2147483648 keeping its sign, as 32-bit hardware gives it.
constexpr std::int32_t abs(std::int32_t x) {
    return x < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)) : x;
}

}  // namespace wrap
