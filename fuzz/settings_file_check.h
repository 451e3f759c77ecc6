// The properties every settings file must keep, whatever its bytes: every
// read the settings code makes, then a write and a re-read. A write changes one
// line or adds at most a section header and a key line, and every other byte
// stays; the value written reads back exactly whenever a read can return it at
// all; nothing else the file says changes; the lint judges every key by the
// value the plugin reads, in every encoding the plugin tells apart, and resolves the slot mapping
// the plugin resolves; a file saved from the values loaded holds exactly the seven saved keys; and
// the load-time step writes that file when it is missing and leaves it as it was when it is there.
// Shared by the fuzz target on real files and the one on files in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "host/lint/lint.h"
#include "ini/encoding.h"
#include "ini/ini.h"
#include "line_change.h"
#include "platform/profile.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace settings_check {

inline constexpr std::size_t kKeyCount = kSettingKeys.size();

// The keys a save writes, by index into the table.
inline const std::vector<std::size_t>& savedKeys() {
    static const std::vector<std::size_t> saved = [] {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < kKeyCount; ++k) {
            if (kSettingKeys[k].saved) out.push_back(k);
        }
        return out;
    }();
    return saved;
}

inline std::string valueOf(const Settings& s, std::size_t k) {
    const SettingKey& key = kSettingKeys[k];
    return key.isInt ? std::to_string(s.*key.intField) : s.*key.textField;
}

// The [Panel] and [Sound] values, in the slot table's order, as texts.
inline constexpr std::size_t kSlotKeyCount = slot::kPanel.size() + slot::kSound.size();

inline std::string_view slotKeyName(std::size_t i) {
    return i < slot::kPanel.size() ? slot::kPanel[i].key
                                   : slot::kSound[i - slot::kPanel.size()].key;
}

inline const std::string& slotText(const Settings& s, std::size_t i) {
    return i < s.Panel.size() ? s.Panel[i] : s.Sound[i - s.Panel.size()];
}

// Every slot value and the mapping they give are `b`'s.
inline bool sameSlots(const Settings& a, const Settings& b) {
    return a.Panel == b.Panel && a.Sound == b.Sound && a.PanelSlots == b.PanelSlots &&
           a.SoundSlots == b.SoundSlots && a.slots == b.slots;
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Whether a read can give back exactly this text: reads stop at the line end,
// trim blanks, lose one pair of matching quotes and keep 255 characters; a
// UTF-16 file holds characters, not any bytes.
inline bool readsBackExactly(std::string_view v, ini::Encoding in = ini::Encoding::bytes) {
    if ((in == ini::Encoding::utf16le || in == ini::Encoding::utf16be) && !ini::utf16Holds(v))
        return false;
    if (v.size() > profile::kMaxText) return false;
    if (v.find_first_of("\r\n") != std::string_view::npos) return false;
    if (!v.empty() && (isBlank(v.front()) || isBlank(v.back()))) return false;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return false;
    return true;
}

// `after` is `before` with one stretch inside a single line replaced, or with
// at most three line breaks' worth of text put in: every other byte is kept.
inline void checkOnlyOneLineTouched(std::string_view before, std::string_view after) {
    const LineChange change = lineChange(before, after);
    FUZZ_CHECK(change.endsBefore == 0);
    FUZZ_CHECK(change.endsAfter <= 3);
}

// What the plugin reads for key `k` of a file the lint judged: the lint's
// value, cut or parsed as a read would, or the value from before.
inline std::string readFromLint(const std::map<std::string_view, std::string>& linted,
                                std::size_t k, const Settings& before) {
    const SettingKey& key = kSettingKeys[k];
    const auto it = linted.find(key.name);
    if (it == linted.end()) return valueOf(before, k);
    if (!key.isInt) return it->second.substr(0, profile::kMaxText);
    return it->second.empty() ? valueOf(before, k) : std::to_string(ini::parseInt(it->second));
}

// Where the files live: real ones in a folder, or in memory.
struct Files {
    virtual ~Files() = default;
    virtual std::string path(const char* name) = 0;
    virtual void put(const std::string& path, const std::string& text) = 0;
    virtual std::string get(const std::string& path) = 0;
    virtual void remove(const std::string& path) = 0;
};

inline int check(const std::uint8_t* data, std::size_t size, Files& files) {
    ByteReader in(data, size);
    const std::uint8_t selector = in.u8();
    const std::size_t written = savedKeys()[selector % savedKeys().size()];
    const SettingKey& key = kSettingKeys[written];
    std::string value;
    if (key.isInt) {
        value = std::to_string(in.i32());
    } else {
        std::size_t length = in.u8();
        if ((selector & 0x80) != 0) length *= 64;  // reach the texts too long to read back
        value = in.bytes(length);
        // A text the settings code holds came from one line of a file.
        for (char& c : value) {
            if (c == '\n') c = 'n';
            if (c == '\r') c = 'r';
        }
    }
    const std::string file = in.rest();
    // The text the plugin reads: a UTF-16 file's in UTF-8.
    const ini::Encoding encoding = ini::encodingOf(file);
    const std::string text = ini::decode(file);

    const std::string path = files.path("doorctl.ini");
    files.put(path, file);

    Settings defaults = settings();
    defaults.setDefaults();

    // Every read the settings code makes.
    Settings& s = settings();
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(path));
    FUZZ_CHECK(s.lastPath == path);
    const std::string lowerFile = lowered(text);
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (!kSettingKeys[k].isInt) FUZZ_CHECK(valueOf(s, k).size() <= profile::kMaxText);
        // A key the file never names keeps the value it had.
        if (lowerFile.find(lowered(kSettingKeys[k].name)) == std::string::npos) {
            FUZZ_CHECK(valueOf(s, k) == valueOf(defaults, k));
        }
    }
    for (std::size_t i = 0; i < kSlotKeyCount; ++i) {
        FUZZ_CHECK(slotText(s, i).size() <= profile::kMaxText);
        if (lowerFile.find(lowered(slotKeyName(i))) == std::string::npos)
            FUZZ_CHECK(slotText(s, i).empty());
    }
    const Settings loaded = s;

    // The lint judges each key by the value the plugin has just read.
    const auto linted = host::lintedValues(file);
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        FUZZ_CHECK(readFromLint(linted, k, defaults) == valueOf(loaded, k));
    }
    // The slot values likewise, and the mapping the lint resolves is the plugin's.
    for (std::size_t i = 0; i < kSlotKeyCount; ++i) {
        const auto it = linted.find(slotKeyName(i));
        FUZZ_CHECK(slotText(loaded, i) ==
                   (it == linted.end() ? std::string() : it->second.substr(0, profile::kMaxText)));
    }
    // The arrays' declared sizes too, which the lint names with their sections.
    for (const auto& [section, text] : {std::pair{slotmap::kPanelSection, &loaded.PanelSlots},
                                        std::pair{slotmap::kSoundSection, &loaded.SoundSlots}}) {
        const auto it =
            linted.find("[" + std::string(section) + "] " + std::string(slotmap::kSizeKey));
        FUZZ_CHECK(*text ==
                   (it == linted.end() ? std::string() : it->second.substr(0, profile::kMaxText)));
    }
    FUZZ_CHECK(host::slotMapOf(linted) == loaded.slots);
    for (const std::int16_t at : loaded.slots.panel) FUZZ_CHECK(at < loaded.slots.panelSize);
    for (const std::int16_t at : loaded.slots.sound) FUZZ_CHECK(at < loaded.slots.soundSize);

    // A write, then a re-read.
    profile::writeText(path, key.section.data(), key.name.data(), value);
    const std::string after = files.get(path);
    FUZZ_CHECK(ini::encodingOf(after) == encoding);
    checkOnlyOneLineTouched(text, ini::decode(after));
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(path));
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (k != written) {
            FUZZ_CHECK(valueOf(s, k) == valueOf(loaded, k));
        } else if (readsBackExactly(value, encoding)) {
            FUZZ_CHECK(valueOf(s, k) == value);
        } else {
            FUZZ_CHECK(valueOf(s, k).size() <= profile::kMaxText);
        }
    }
    FUZZ_CHECK(sameSlots(s, loaded));

    // A file saved from the values loaded, as the start-up step writes one.
    const std::string savedPath = files.path("saved.ini");
    files.remove(savedPath);
    Settings saver = loaded;
    saver.transfer(savedPath, Direction::save);
    // Each section of the table once, its saved keys in the table's order.
    std::string expected;
    std::string_view section;
    for (const std::size_t k : savedKeys()) {
        const SettingKey& saved = kSettingKeys[k];
        if (saved.section != section) {
            section = saved.section;
            expected += "[" + std::string(section) + "]\r\n";
        }
        expected += std::string(saved.name) + "=" + valueOf(loaded, k) + "\r\n";
    }
    FUZZ_CHECK(files.get(savedPath) == expected);
    s.setDefaults();
    FUZZ_CHECK(s.tryLoad(savedPath));
    for (const std::size_t k : savedKeys()) {
        if (readsBackExactly(valueOf(loaded, k))) FUZZ_CHECK(valueOf(s, k) == valueOf(loaded, k));
    }
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (!kSettingKeys[k].saved) FUZZ_CHECK(valueOf(s, k) == valueOf(defaults, k));
    }
    FUZZ_CHECK(sameSlots(s, defaults));  // a saved file moves no slot

    // The load-time step, as the library's entry runs it after the settings
    // are constructed on the host's file. With the file as the host's and
    // none beside the library, the step writes the file saved above; with
    // the file beside the library, it reads it and leaves it as it was.
    // Either way the values in effect are those loaded above.
    // Library names of each form, with the settings file each names.
    static constexpr std::pair<const char*, const char*> kLibraries[] = {
        {"doorctl.so", "doorctl.ini"},
        {"unit.dll", "unit.ini"},
        {"DOORS.DLL", "DOORS.ini"},
        {"noext", "noext.ini"},
        {".hidden", ".hidden.ini"},
        {"a.b.dll", "a.b.ini"},
        {"x.dlls\\doorctl.dll", "x.dlls\\doorctl.ini"},
    };
    const auto& [libraryName, ownName] =
        kLibraries[selector / savedKeys().size() % std::size(kLibraries)];
    const std::string library = files.path(libraryName);
    const std::string own = settingsPathFor(library);
    FUZZ_CHECK(own == files.path(ownName));
    files.remove(path);
    const std::string host = files.path("ATS.ini");
    files.remove(own);
    files.put(host, file);
    for (int round = 0; round < 2; ++round) {
        Settings started{host};
        settingsStartUpFrom(started, library);
        FUZZ_CHECK(started.lastPath == own);
        for (std::size_t k = 0; k < kKeyCount; ++k) {
            FUZZ_CHECK(valueOf(started, k) == valueOf(loaded, k));
        }
        FUZZ_CHECK(sameSlots(started, loaded));
        FUZZ_CHECK(files.get(own) == (round == 0 ? expected : file));
        files.remove(host);
        files.put(own, file);
    }
    return 0;
}

}  // namespace settings_check
