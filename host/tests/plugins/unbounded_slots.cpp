// Keeps a settings file of the door plugin's keys beside itself and writes
// each meaning where the file's [Panel] and [Sound] sections put it, but
// takes any slot up to 255 without a declaration of larger arrays: a file
// that asks for a slot past the least arrays makes it write past them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "abi/slots.h"
#include "base.h"

namespace {

int panelAt[slot::kPanel.size()];
int soundAt[slot::kSound.size()];
bool first = true;

// The file's slot keys, each as a plain number from -1 to 255.
void readSettings() {
    for (std::size_t i = 0; i < slot::kPanel.size(); ++i) panelAt[i] = slot::kPanel[i].slot;
    for (std::size_t i = 0; i < slot::kSound.size(); ++i) soundAt[i] = slot::kSound[i].slot;
    std::FILE* in = std::fopen("broken_unbounded_slots.ini", "r");
    if (in == nullptr) {
        // On the first frame: the host makes the plugin's folder the current directory.
        if (std::FILE* f = std::fopen("broken_unbounded_slots.ini", "w")) {
            std::fputs("[DATA]\nclosetime=5000\n", f);
            std::fclose(f);
        }
        return;
    }
    char line[256];
    bool panel = false;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        const std::string text(line, std::strcspn(line, "\r\n"));
        if (text == "[Panel]" || text == "[Sound]") {
            panel = text == "[Panel]";
            continue;
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = text.substr(0, eq);
        const int value = std::atoi(text.c_str() + eq + 1);
        if (value < -1 || value > 255) continue;
        const auto& table = panel ? slot::kPanel.data() : slot::kSound.data();
        const std::size_t n = panel ? slot::kPanel.size() : slot::kSound.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (table[i].key == key) (panel ? panelAt : soundAt)[i] = value;
        }
    }
    std::fclose(in);
}

}  // namespace

extern "C" {
Handles DOORCTL_CALL Elapse(VehicleState, std::int32_t* panel, std::int32_t* sound) {
    if (first) readSettings();
    first = false;
    // The quiet values of writeQuietSlots, at the file's slots.
    for (std::size_t i = 0; i < slot::kPanel.size(); ++i) {
        if (panelAt[i] >= 0) panel[panelAt[i]] = slot::kPanel[i].slot == slot::kDoorsShut ? 1 : 0;
    }
    for (std::size_t i = 0; i < slot::kSound.size(); ++i) {
        if (soundAt[i] >= 0) sound[soundAt[i]] = sound::kLeave;
    }
    return Handles{0, 0, 0, 0};
}
void DOORCTL_CALL KeyDown(std::int32_t) {}
}
