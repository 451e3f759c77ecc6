// The host's sixteen plugin keys, by the names the settings file uses.
#pragma once

#include <stdint.h>

#include <array>
#include <string_view>

inline constexpr int32_t kNoKey = -1;
inline constexpr int32_t kKeyCount = 16;

// The key names, indexed by code.
inline constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "S", "A1", "A2", "B1", "B2", "C1", "C2", "D", "E", "F", "G", "H", "I", "J", "K", "L"};

// The name of a key code, or nullptr outside 0..15.
constexpr const char* keyNameOf(int32_t code) {
    return code >= 0 && code < kKeyCount ? kKeyNames[static_cast<size_t>(code)].data() : nullptr;
}

// The code of the key called exactly `name` (case-sensitive, no spaces), else
// kNoKey. A switch rather than a search of the names: every key press looks
// up each binding.
constexpr int32_t keyCodeOf(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c == 'S') return 0;
        if (c >= 'D' && c <= 'L') return 7 + (c - 'D');
        return kNoKey;
    }
    if (name.size() == 2 && (name[1] == '1' || name[1] == '2') && name[0] >= 'A' &&
        name[0] <= 'C') {
        return 1 + 2 * (name[0] - 'A') + (name[1] - '1');
    }
    return kNoKey;
}

// The two directions agree on every key.
static_assert([] {
    for (int32_t code = 0; code < kKeyCount; ++code) {
        if (keyCodeOf(keyNameOf(code)) != code) return false;
    }
    return true;
}());
