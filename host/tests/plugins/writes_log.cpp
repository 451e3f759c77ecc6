// Keeps a log of its own beside itself, as many plugins do: a line for its
// first frame and one for every key.
#include <cstdint>
#include <cstdio>

#include "base.h"

namespace {

void logLine(const char* text, std::int32_t value) {
    // The host makes the plugin's folder the current directory.
    if (std::FILE* f = std::fopen("writes_log.log", "a")) {
        std::fprintf(f, "%s %d\n", text, static_cast<int>(value));
        std::fclose(f);
    }
}

bool first = true;

}  // namespace

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState state, std::int32_t* panel, std::int32_t* sound) {
    if (first) logLine("first frame at", state.time);
    first = false;
    writeQuietSlots(panel, sound);
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t key) { logLine("key", key); }
}
