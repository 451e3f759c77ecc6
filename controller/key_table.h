// The host's sixteen plugin keys by the names the settings file uses.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::int32_t kNoKey = -1;

// The code of the key called exactly `name` (case-sensitive, no spaces), else kNoKey.
constexpr std::int32_t keyCodeOf(std::string_view name) {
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

// The name of a key code, or nullptr outside 0..15.
constexpr const char* keyNameOf(std::int32_t code) {
    constexpr const char* names[] = {"S", "A1", "A2", "B1", "B2", "C1", "C2", "D",
                                     "E", "F",  "G",  "H",  "I",  "J",  "K",  "L"};
    return code >= 0 && code < 16 ? names[code] : nullptr;
}
