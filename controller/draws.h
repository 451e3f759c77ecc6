// The one source of door-activity draws: the same sequence on every platform
// and compiler, and untouched by whatever else in the host process uses the
// C library's generator. Seeded once at load and never reseeded.
#pragma once

#include <cstdint>
#include <random>

std::minstd_rand& drawGenerator();

// 0 to 999.
inline std::int32_t draw() { return static_cast<std::int32_t>(drawGenerator()() % 1000u); }
