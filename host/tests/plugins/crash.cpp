// Crashes on a key code outside 0..15.
#include <cstdint>

#include "base.h"

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState, std::int32_t* panel, std::int32_t* sound) {
    writeQuietSlots(panel, sound);
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t key) {
    if (key < 0 || key > 15) {
        // The pointer itself is volatile, so the compiler must reload it and cannot build the
        // branch around a known null.
        volatile std::int32_t* volatile nowhere = nullptr;
        *nowhere = key;
    }
}
}
