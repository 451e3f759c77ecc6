// Keeps the sound array from the last frame and clicks into it on a key.
#include <cstdint>

#include "base.h"

namespace {
std::int32_t* lastSound = nullptr;
}

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState, std::int32_t* panel, std::int32_t* sound) {
    writeQuietSlots(panel, sound);
    lastSound = sound;
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {
    if (lastSound != nullptr) lastSound[156] = 1;
}
}
