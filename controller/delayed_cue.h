// When the delayed cue after a shut is due: t + 13000 + 200 * (t rem 100), so
// 13 to 32.8 s after a shut at a non-negative time, in the host's wrapping
// 32-bit clock.
#pragma once

#include <cstdint>

#include "controller/wrap.h"

constexpr std::int32_t delayedCueDue(std::int32_t shutTime) {
    // 201 t - 20000 (t / 100) + 13000 is the same sum without a remainder.
    return wrap::add(wrap::sub(wrap::mul(shutTime, 201), wrap::mul(shutTime / 100, 20000)), 13000);
}
