// Keeps a settings file of the door plugin's keys beside itself, as the door
// plugin does, but writes its slots where they are by default whatever the
// file's [Panel] and [Sound] sections say, and one more panel slot.
#include <cstdint>
#include <cstdio>

#include "base.h"

namespace {

// On the first frame: the host makes the plugin's folder the current directory.
void keepSettingsFile() {
    if (std::FILE* in = std::fopen("broken_fixed_slots.ini", "r")) {
        std::fclose(in);
        return;
    }
    if (std::FILE* f = std::fopen("broken_fixed_slots.ini", "w")) {
        std::fputs("[DATA]\nclosetime=5000\n", f);
        std::fclose(f);
    }
}

bool first = true;

}  // namespace

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState, std::int32_t* panel, std::int32_t* sound) {
    if (first) keepSettingsFile();
    first = false;
    writeQuietSlots(panel, sound);
    panel[42] = 1;
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
