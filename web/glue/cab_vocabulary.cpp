// What the page names and numbers, from the core that defines them: the key
// names, the settings keys with their defaults, the documented slots and the
// arrays' size, the sound commands, the beacon types, the frame step and where the settings
// files lie, so the page holds none of them as literals. And the settings in
// effect.
#include <emscripten/emscripten.h>

#include <string>

#include "abi/keys.h"
#include "abi/slots.h"
#include "host/report/json.h"
#include "ini/ini.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "web/glue/cab_host.h"

namespace {

std::string field(std::string_view name, const std::string& value) {
    return host::jsonString(name) + ":" + value;
}

std::string number(std::int64_t v) { return std::to_string(v); }

std::string boolean(bool v) { return v ? "true" : "false"; }

template <typename Table, typename Item>
std::string list(const Table& table, Item item) {
    std::string out = "[";
    for (const auto& entry : table) out += (out.size() > 1 ? "," : "") + item(entry);
    return out + "]";
}

std::string slotList(const auto& table) {
    return list(table, [](const slot::Info& s) {
        return "{" + field("slot", number(s.slot)) + "," +
               field("alias", host::jsonString(s.alias)) + "," +
               field("meaning", host::jsonString(s.meaning)) + "," + field("cue", boolean(s.cue)) +
               "," + field("key", host::jsonString(s.key)) + "}";
    });
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* cab_vocabulary_json() {
    const std::string keys =
        list(kKeyNames, [](std::string_view n) { return host::jsonString(n); });
    const std::string settingKeys = list(kSettingKeys, [](const SettingKey& k) {
        return "{" + field("section", host::jsonString(k.section)) + "," +
               field("name", host::jsonString(k.name)) + "," + field("isInt", boolean(k.isInt)) +
               "," + field("saved", boolean(k.saved)) + "," +
               field("default", k.isInt ? number(k.intDefault) : host::jsonString(k.textDefault)) +
               "," + field("purpose", host::jsonString(k.purpose)) + "}";
    });
    const std::string beacons = list(beacon::kTypes, [](const beacon::Info& b) {
        return "{" + field("type", number(b.type)) + "," +
               field("meaning", host::jsonString(b.meaning)) + "}";
    });
    const std::string commands = "{" + field("stop", number(sound::kStop)) + "," +
                                 field("loop", number(sound::kLoop)) + "," +
                                 field("once", number(sound::kPlayOnce)) + "," +
                                 field("leave", number(sound::kLeave)) + "}";
    const std::string files = "{" + field("folder", host::jsonString(cab::kLibraryFolder)) + "," +
                              field("plugin", host::jsonString(cab::kPluginIniPath)) + "," +
                              field("ats", host::jsonString(cab::kAtsIniPath)) + "}";
    return cab::handOut(
        "{" + field("keys", keys) + "," + field("noKey", number(kNoKey)) + "," +
        field("settings", settingKeys) + "," + field("panel", slotList(slot::kPanel)) + "," +
        field("sound", slotList(slot::kSound)) + "," +
        field("arraySize", number(slot::kArraySize)) + "," + field("commands", commands) + "," +
        field("beacons", beacons) + "," + field("files", files) + "," +
        field("step", number(cab::kFrameStep)) + "," +
        field("desk",
              list(cab::kDeskWordNames, [](const char* n) { return host::jsonString(n); })) +
        "," +
        field("handles", list(cab::kHandleFields,
                              [](const cab::HandleField& h) {
                                  return "{" + field("name", host::jsonString(h.name)) + "," +
                                         field("word", number(static_cast<int>(h.word))) + "}";
                              })) +
        "}");
}

// {"closetime":5000,...,"DoorL":"D",...}: every key of the table as the
// plugin holds it now.
EMSCRIPTEN_KEEPALIVE const char* cab_settings_json() {
    const Settings& s = settings();
    std::string out = "{";
    for (const SettingKey& k : kSettingKeys) {
        out += (out.size() > 1 ? "," : "") +
               field(k.name, k.isInt ? number(s.*k.intField) : host::jsonString(s.*k.textField));
    }
    return cab::handOut(out + "}");
}

// {"panel":[201,...],"sound":[...]}: where the plugin as loaded now writes
// each meaning of the vocabulary's "panel" and "sound", in their order; -1
// for one it writes nowhere.
EMSCRIPTEN_KEEPALIVE const char* cab_slots_json() {
    const slotmap::SlotMap& m = settings().slots;
    const auto numbers = [](const auto& slots) {
        return list(slots, [](std::int16_t s) { return number(s); });
    };
    return cab::handOut("{" + field("panel", numbers(m.panel)) + "," +
                        field("sound", numbers(m.sound)) + "}");
}

// The settings text with KEY=VALUE set in [SECTION], as the plugin's writer
// sets a key: in place when it is there, else added to its section. The text
// is the `length` bytes at cab_bytes(); the result's length is
// cab_handed_length().
EMSCRIPTEN_KEEPALIVE const char* cab_ini_set(int length, const char* section, const char* key,
                                             const char* value) {
    return cab::handOut(ini::update(cab::handedIn(length), section, key, value));
}

EMSCRIPTEN_KEEPALIVE std::int32_t cab_key_code(const char* name) { return keyCodeOf(name); }

}  // extern "C"
