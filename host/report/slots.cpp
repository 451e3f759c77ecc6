/*
 * Looks up slots in the interface's tables and words their values for reports. documentedSlots
 * picks the table, and both lookups walk it from the front; slotLabel gets its description through
 * slotInfo.
 */
#include "host/report/slots.h"

namespace host {
std::span<const SlotInfo> documentedSlots(Array array) {
    if (array == Array::panel) return slot::kPanel;
    return slot::kSound;
}

const SlotInfo* slotInfo(Array array, int slot) {
    // Must bind by reference: the pointer returned is to the table's own entry, and to a loop copy
    // it would dangle.
    for (const SlotInfo& s : documentedSlots(array)) {
        if (s.slot == slot) return &s;
    }
    return nullptr;
}

int slotByAlias(Array array, std::string_view alias) {
    for (const SlotInfo& s : documentedSlots(array)) {
        if (s.alias == alias) return s.slot;
    }
    return -1;
}

std::string soundValueText(std::int32_t value) {
    // An empty word means the value has none, so the number is shown.
    const std::string_view word = sound::wordOf(value);
    return word.empty() ? std::to_string(value) : std::string(word);
}

std::string panelValueText(std::int32_t value) {
    if (value == 0) return "off";
    if (value == 1) return "on";
    return std::to_string(value);
}

std::string valueText(Array array, std::int32_t value) {
    return array == Array::panel ? panelValueText(value) : soundValueText(value);
}

std::string slotLabel(Array array, int slot) {
    std::string label = (array == Array::panel ? "panel " : "sound ") + std::to_string(slot);
    if (const SlotInfo* info = slotInfo(array, slot)) label += " " + std::string(info->meaning);
    return label;
}

}  // namespace host
