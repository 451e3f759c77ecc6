// Never returns from a frame whose speed is not a number.
#include <cmath>
#include <cstdint>

#include "base.h"

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    volatile std::int32_t spins = 0;
    while (std::isnan(state.speed)) spins = spins + 1;
    writeQuietSlots(panel, sound);
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
