/*
 * Describes the documented panel and sound slots and words their values for a trace. Two constant
 * tables hold the descriptions, and documentedSlots picks one by array. slotInfo and slotByAlias
 * search that table row by row, and slotLabel builds on slotInfo. The tables live as long as the
 * program, so the spans and pointers handed out stay valid.
 */
#include "host/slots.h"

#include <array>

namespace host {
namespace {

// The size must match the rows. With too few rows the rest would be zero-filled, and slot 0 and
// the empty alias would then be found. Slot numbers have gaps, so a row's index is not its slot.
constexpr std::array<SlotInfo, 11> kPanel = {{
    {20, "doors-shut", "doors shut", false},
    {200, "right-released", "right side released", false},
    {201, "left-released", "left side released", false},
    {202, "right-indicator", "right indicator", false},
    {203, "left-indicator", "left indicator", false},
    {204, "car-mode", "door-car mode", false},
    {205, "left-switch", "left release switch", false},
    {206, "right-switch", "right release switch", false},
    {207, "host-open-blink", "host doors open (blinking)", false},
    {210, "shut-while-host-open", "shut while host reports open", false},
    {238, "moving", "moving", false},
}};

// Slots 158 and 159 are the two continuous sounds here; the other rows are one-shot cues.
constexpr std::array<SlotInfo, 13> kSound = {{
    {95, "depart", "departure cue", true},
    {96, "stop", "stop cue", true},
    {150, "open-left", "left opening cue", true},
    {151, "open-right", "right opening cue", true},
    {152, "close-left", "left closing cue", true},
    {153, "close-right", "right closing cue", true},
    {154, "shut", "shut cue", true},
    {155, "release", "release cue", true},
    {156, "switch", "switch click", true},
    {157, "mode-switch", "mode switch click", true},
    {158, "released-mode-0", "released sound, mode 0", false},
    {159, "released-mode-1", "released sound, mode 1", false},
    {160, "delayed", "delayed cue", true},
}};

}  // namespace

std::span<const SlotInfo> documentedSlots(Array array) {
    if (array == Array::panel) return kPanel;
    return kSound;
}

const SlotInfo* slotInfo(Array array, int slot) {
    // The loop variable must stay a reference, since the address returned has to be that of the
    // table's row and not of a local copy.
    for (const SlotInfo& s : documentedSlots(array)) {
        if (s.slot == slot) return &s;
    }
    return nullptr;
}

// Aliases belong to one array: "left-released" gives 201 for the panel and -1 for sound. No
// documented slot is negative, so -1 cannot be mistaken for one.
int slotByAlias(Array array, std::string_view alias) {
    for (const SlotInfo& s : documentedSlots(array)) {
        if (s.alias == alias) return s.slot;
    }
    return -1;
}

bool isSoundCommand(std::int32_t value) {
    return value == kSoundStop || value == kSoundLoop || value == kSoundOnce || value == kSoundKeep;
}

// Zero is a command to loop, not silence; stop is -10000. A value outside the four commands is
// shown as its number, so 3 gives "3".
std::string soundValueText(std::int32_t value) {
    switch (value) {
        case kSoundStop:
            return "stop";
        case kSoundLoop:
            return "play looped";
        case kSoundOnce:
            return "play once";
        case kSoundKeep:
            return "keep";
        default:
            return std::to_string(value);
    }
}

std::string panelValueText(std::int32_t value) {
    if (value == 0) return "off";
    if (value == 1) return "on";
    return std::to_string(value);
}

// The array decides the reading: 1 is "on" for a panel slot but "play once" for a sound slot.
std::string valueText(Array array, std::int32_t value) {
    return array == Array::panel ? panelValueText(value) : soundValueText(value);
}

std::string slotLabel(Array array, int slot) {
    std::string label = (array == Array::panel ? "panel " : "sound ") + std::to_string(slot);
    if (const SlotInfo* info = slotInfo(array, slot)) label += " " + std::string(info->meaning);
    return label;
}

}  // namespace host
