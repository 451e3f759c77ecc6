/*
 * Decodes each file once, then answers the slot resolver's lookups from those texts.
 */
#include "settings/slot_map_files.h"

#include <string>

#include "ini/encoding.h"
#include "ini/ini.h"
#include "ini/profile_text.h"

namespace slotmap {

SlotMap slotMapOfFiles(const std::vector<std::string_view>& files) {
    std::vector<std::string> texts;
    // The plugin reads no key of a file above its limit.
    for (const std::string_view f : files)
        texts.push_back(f.size() > ini::kMaxFileBytes ? std::string() : ini::decode(f));
    return resolveSlotMap([&](std::string_view section, std::string_view key) {
        std::string value;
        // No break on a hit: a later file's value replaces an earlier one, and a key found in no
        // file gives an empty text.
        for (const std::string& text : texts) {
            if (const auto v = ini::find(text, section, key))
                value = std::string(v->substr(0, ini::kMaxText));
        }
        return value;
    });
}

}  // namespace slotmap
