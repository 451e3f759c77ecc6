// Every configurable value of the plugin, in one process-wide object. Fields
// are named exactly as their keys in the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/slot_map.h"

enum class Direction { load, save };

struct Settings {
    std::int32_t closetime = 0;
    std::int32_t doorlock = 0;
    std::int32_t DoorNum = 0;
    std::int32_t DIR = 0;
    std::string DoorR;
    std::string DoorC;
    std::string DoorL;
    std::string DoorCar;
    std::string ReOpen;
    // The [Panel] and [Sound] values as read, in the slot table's order
    // (empty: not given), and the mapping they resolve to, which the frame
    // writes by.
    std::array<std::string, slot::kPanel.size()> Panel;
    std::array<std::string, slot::kSound.size()> Sound;
    // The [Panel] and [Sound] sections' Slots values (slotmap::kSizeKey) as
    // read, empty when not given: how many slots the host's arrays hold.
    std::string PanelSlots;
    std::string SoundSlots;
    slotmap::SlotMap slots = slotmap::defaultSlotMap();
    // How the frame writes by `slots`: at the fixed numbers (the defaults),
    // at moved ones, at moved ones of which some are off (the only form that
    // tests each slot before writing it), or nowhere when every one is off.
    enum class SlotForm : std::uint8_t { fixed, moved, movedSomeOff, allOff };
    SlotForm slotForm = SlotForm::fixed;
    // The some-off form's stores, with no test per slot: every meaning of an
    // array is stored in the table's order, an off one onto the slot of the
    // next meaning that is on (which is stored after it), or, past the last
    // one on, onto the first one's, which `again` names to be stored once
    // more at the end. An array with nothing on is not written (`again` -1).
    struct OffWrites {
        std::array<std::int16_t, slot::kPanel.size()> panel{};
        std::array<std::int16_t, slot::kSound.size()> sound{};
        std::int8_t panelAgain = -1;
        std::int8_t soundAgain = -1;
        bool operator==(const OffWrites&) const = default;
    };
    OffWrites offWrites;
    std::string defaultPath = "./ATS.ini";
    std::string lastPath;

    // Defaults, then a load attempt on `path` (an empty path means defaultPath).
    explicit Settings(std::string path);

    // The key table's fields to their defaults, no slot value given;
    // the paths stay.
    void setDefaults();

    // `slots` from the Panel and Sound values.
    void resolveSlots();

    // Reads `path` (defaultPath when empty) if a file or directory of that
    // name exists; remembers the path tried in lastPath either way. A
    // directory, a special file or one above profile::kMaxFileBytes counts
    // as found but gives no value.
    bool tryLoad(std::string path);

    // Loads or saves every key of the table, in the table's order.
    void transfer(const std::string& path, Direction direction);
    // Every key, the arrays' sizes and the slot values read from `path`, each
    // falling back on its value in effect; then `slots` resolved from them.
    void load(const std::string& path);
    // The saved keys written to `path` in one go.
    void save(const std::string& path) const;

    bool operator==(const Settings&) const = default;
};

namespace settings_detail {
extern Settings* instance;
Settings& construct();
}  // namespace settings_detail

// The one object. Constructed on first use, so it exists before the library's
// entry routine or any export reaches it, whatever order the platform runs
// initialisers in. Inline: the frame path pays one pointer test, not a call.
inline Settings& settings() {
    Settings* const s = settings_detail::instance;
    return s != nullptr ? *s : settings_detail::construct();
}

// The same object where settings() has certainly been called before (it is
// never destroyed before unload): a plain load, no call to leave room for.
inline Settings& settingsInUse() { return *settings_detail::instance; }

// The load-time step: remove what killed writes of the settings file named
// after the library that contains `module` left, then read that file, or
// write it from the values in effect when it is missing.
void settingsStartUp(const void* module);

// The same step for a library at `libraryPath`, on any settings object.
void settingsStartUpFrom(Settings& s, std::string_view libraryPath);

// The settings file beside a library: its file name with the extension
// replaced by ".ini" (added when it has none). Folder names are left alone.
std::string settingsPathFor(std::string_view libraryPath);
