// Values a sound slot accepts.
#pragma once

#include <cstdint>

namespace sound {
inline constexpr std::int32_t kStop = -10000;
inline constexpr std::int32_t kLoop = 0;
inline constexpr std::int32_t kPlayOnce = 1;
inline constexpr std::int32_t kLeave = 2;
}  // namespace sound
