// Writes an undocumented panel slot (inside the least array, so that only
// the slot is wrong) and an invalid sound value.
#include <cstdint>

#include "base.h"

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    writeQuietSlots(panel, sound);
    if (state.time > 1000) panel[230] = 1;
    if (state.time > 2000) sound[154] = 5;
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
