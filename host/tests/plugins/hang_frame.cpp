// Never returns from the first frame at or after 2 s.
#include <cstdint>

#include "base.h"

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    volatile std::int32_t spins = 0;
    while (state.time >= 2000) spins = spins + 1;
    writeQuietSlots(panel, sound);
    panel[200] = state.time / 100;
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
