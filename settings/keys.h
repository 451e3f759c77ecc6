// The settings file's key table: one entry per key, in the order a load reads
// them. It drives loading and saving, the defaults, the host's lint and its
// scenario language, and the settings-file fuzzer, so adding a key is one
// line here and a field in Settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

// What a value means beyond its form, for the lint: which values do something
// the author may not mean, and what.
struct SettingCheck {
    enum Kind {
        any,              // every value is a setting
        positive,         // 0 or less: `says` is what happens then
        flag,             // 0 off, any other value on
        binding,          // a key name; one that names no key leaves the command dead
        optionalBinding,  // a key name; one that names no key turns `says` off
    } kind;
    std::string_view says;
};

struct SettingKey {
    std::string_view section;
    std::string_view name;  // as the file spells it, and as the Settings field is named
    bool isInt;             // an integer; otherwise a text (a key name, for the bindings)
    bool saved;             // written into a file the plugin creates
    std::int32_t intDefault;
    std::string_view textDefault;
    std::int32_t Settings::*intField;
    std::string Settings::*textField;
    std::string_view purpose;  // what it sets, in a few words, for messages
    SettingCheck check;
};

namespace setting_keys_detail {
constexpr SettingKey integer(std::string_view name, bool saved, std::int32_t fallback,
                             std::int32_t Settings::*field, std::string_view purpose,
                             SettingCheck check) {
    return {"DATA", name, true, saved, fallback, {}, field, nullptr, purpose, check};
}
constexpr SettingKey binding(std::string_view name, bool saved, std::string_view fallback,
                             std::string Settings::*field, std::string_view purpose,
                             SettingCheck check = {SettingCheck::binding, {}}) {
    return {"Key", name, false, saved, 0, fallback, nullptr, field, purpose, check};
}
constexpr SettingCheck positive(std::string_view atOrBelowZero) {
    return {SettingCheck::positive, atOrBelowZero};
}
constexpr SettingCheck flag() { return {SettingCheck::flag, {}}; }
constexpr SettingCheck offWithoutKey(std::string_view feature) {
    return {SettingCheck::optionalBinding, feature};
}
}  // namespace setting_keys_detail

// The closing time's default. A build of the plugin alone may give it
// another (the CMake cache variable DOORCTL_CLOSETIME_DEFAULT): the desk
// cab's browser tests run a drive against such a plugin.
#ifndef DOORCTL_CLOSETIME_DEFAULT
#define DOORCTL_CLOSETIME_DEFAULT 5000
#endif

// "doorlock" and "ReOpen" are read but never written: a file the plugin
// creates does not pin the interlock or switch re-opening on. The array's
// size comes from its entries.
inline constexpr auto kSettingKeys = [] {
    using namespace setting_keys_detail;
    return std::array{
        integer("closetime", true, DOORCTL_CLOSETIME_DEFAULT, &Settings::closetime,
                "closing time in ms", positive("every closing ends at once")),
        integer("doorlock", false, 1, &Settings::doorlock,
                "close key held back until the host's doors are closed", flag()),
        integer("DoorNum", true, 3, &Settings::DoorNum, "doors random openings may reach",
                positive("random door openings never happen")),
        integer("DIR", true, 1, &Settings::DIR, "traction cut while the doors are not shut",
                flag()),
        binding("DoorL", true, "D", &Settings::DoorL, "release left"),
        binding("DoorR", true, "F", &Settings::DoorR, "release right"),
        binding("DoorC", true, "E", &Settings::DoorC, "close"),
        binding("DoorCar", true, "G", &Settings::DoorCar, "switch door-car mode"),
        binding("ReOpen", false, "Z", &Settings::ReOpen, "re-open", offWithoutKey("re-opening")),
    };
}();

// The sections the table uses, in the order they first appear.
inline constexpr std::array<std::string_view, 2> kSettingSections = {"DATA", "Key"};

static_assert([] {
    for (const SettingKey& k : kSettingKeys) {
        if (k.section != kSettingSections[k.isInt ? 0 : 1]) return false;
        if ((k.intField != nullptr) != k.isInt || (k.textField != nullptr) == k.isInt) return false;
    }
    return true;
}());
