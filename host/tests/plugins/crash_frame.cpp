// Crashes in the first frame at or after 6.4 s (a write through a null
// pointer), as a drive that ends in a crash; KeyDown(20) aborts instead.
#include <cstdint>
#include <cstdlib>

#include "base.h"

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    if (state.time >= 6400) {
        volatile std::int32_t* volatile nowhere = nullptr;
        *nowhere = state.time;
    }
    writeQuietSlots(panel, sound);
    panel[200] = state.time / 1000;  // a change in every second, for the recording
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t key) {
    if (key == 20) std::abort();
}
}
