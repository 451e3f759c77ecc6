// Arbitrary bytes decoded into a sequence of calls of the sixteen exports, with
// arbitrary arguments and settings: times anywhere in int32 and going
// backwards, any float speed, any key code, any beacon, any slot mapping.
// Under ASan and UBSan nothing may crash or misbehave; each frame writes only
// the slots the mapping gives, each with a value its meaning allows, into
// arrays of exactly the size the settings declare (the least the interface
// promises by default) with an untouched guard after each, and returns the
// handles the interlock rule gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "abi/exports.h"
#include "abi/keys.h"
#include "byte_reader.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "fuzz_check.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "settings/slot_map.h"

namespace {

constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// The values each sound meaning may take: the cues 1 or 2, the door cues also
// a stop, the released sounds 0 or a stop. Every panel meaning is a flag.
constexpr int kCueSlots[] = {slot::kDepart, slot::kStopCue,    slot::kShut,   slot::kRelease,
                             slot::kSwitch, slot::kModeSwitch, slot::kDelayed};
constexpr int kDoorCueSlots[] = {slot::kOpenLeft, slot::kOpenRight, slot::kCloseLeft,
                                 slot::kCloseRight};
constexpr int kLoopSlots[] = {slot::kReleasedMode0, slot::kReleasedMode1};

// What each slot may hold, looked up per index.
enum class Kind : std::uint8_t { untouched, flag, cue, doorCue, loop };

constexpr bool listed(const auto& list, int fixed) {
    for (int s : list) {
        if (s == fixed) return true;
    }
    return false;
}

// Slots after each array that no frame may touch.
constexpr int kGuard = 64;

// Each slot's kind under the mapping in effect, in arrays of exactly the
// size the settings declare (the least the interface promises unless they
// declare more) and a guard after each.
struct Layout {
    std::vector<Kind> panel;
    std::vector<Kind> sound;
    explicit Layout(const slotmap::SlotMap& m) {
        FUZZ_CHECK(m.panelSize >= slot::kMinPanelSize && m.panelSize <= slot::kMaxArraySize);
        FUZZ_CHECK(m.soundSize >= slot::kMinSoundSize && m.soundSize <= slot::kMaxArraySize);
        for (const int s : m.panel) FUZZ_CHECK(s < m.panelSize);
        for (const int s : m.sound) FUZZ_CHECK(s < m.soundSize);
        panel.assign(static_cast<std::size_t>(m.panelSize + kGuard), Kind::untouched);
        sound.assign(static_cast<std::size_t>(m.soundSize + kGuard), Kind::untouched);
        for (const int s : m.panel) {
            if (s != slotmap::kOff) panel[static_cast<std::size_t>(s)] = Kind::flag;
        }
        for (std::size_t i = 0; i < m.sound.size(); ++i) {
            if (m.sound[i] == slotmap::kOff) continue;
            const int fixed = slot::kSound[i].slot;
            sound[static_cast<std::size_t>(m.sound[i])] =
                listed(kCueSlots, fixed)       ? Kind::cue
                : listed(kDoorCueSlots, fixed) ? Kind::doorCue
                : listed(kLoopSlots, fixed)    ? Kind::loop
                                               : Kind::untouched;
        }
    }
};

// Bindings to try: every key name, and texts that name no key.
std::string_view bindingText(std::uint8_t pick) {
    constexpr std::string_view kNoKeys[] = {"Z", "", "d", "D "};
    if (pick % 20 < kKeyCount) return kKeyNames[pick % 20];
    return kNoKeys[pick % 20 - kKeyCount];
}

std::int32_t edgeInt(ByteReader& in) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t edges[] = {kMin, kMin + 1, -1,  0,   1,   2,    3,    85,       86,  87,
                                  88,   89,       499, 500, 501, 1000, 5000, kMax - 1, kMax};
    const std::uint8_t pick = in.u8();
    if (pick < 128) return edges[pick % (sizeof edges / sizeof edges[0])];
    if (pick < 192) return static_cast<std::int8_t>(in.u8());
    return in.i32();
}

std::int32_t keyCode(ByteReader& in) {
    const std::uint8_t pick = in.u8();
    if (pick < 200) return static_cast<std::int32_t>(pick % 18) - 1;  // -1 to 16
    return edgeInt(in);
}

float speedValue(ByteReader& in) {
    const float edges[] = {0.0f,
                           -0.0f,
                           5.0f,
                           5.01f,
                           -6.0f,
                           100.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::denorm_min()};
    const std::uint8_t pick = in.u8();
    if (pick < 100) return edges[pick % (sizeof edges / sizeof edges[0])];
    if (pick < 200) return static_cast<float>(static_cast<std::int8_t>(in.u8())) / 4.0f;
    return in.f32();
}

std::int32_t nextTime(ByteReader& in, std::int32_t last) {
    const std::uint8_t pick = in.u8();
    if (pick < 160) {
        // Near the last frame, forwards or back, wrapping like the host's clock.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(last) +
                                         static_cast<std::uint32_t>(in.i16()));
    }
    if (pick < 224) return edgeInt(in);
    return in.i32();
}

// Slot values to try: the edges of the range, and values that are no slot.
std::string slotText(ByteReader& in) {
    constexpr std::string_view kTexts[] = {"-1",  "0",   "255", "256", "-2",  "20",
                                           "238", "95",  "160", "",    "abc", "12x",
                                           "+5",  "239", "161", "240", "162"};
    const std::uint8_t pick = in.u8();
    if (pick < 128) return std::string(kTexts[pick % std::size(kTexts)]);
    return std::to_string(in.u8());
}

// Array sizes to declare: the least, the largest, just outside them, and no size.
std::string sizeText(ByteReader& in) {
    constexpr std::string_view kTexts[] = {"239", "161", "256", "240", "162", "238",
                                           "160", "257", "",    "0",   "x",   "1000"};
    const std::uint8_t pick = in.u8();
    if (pick < 192) return std::string(kTexts[pick % std::size(kTexts)]);
    return std::to_string(static_cast<int>(in.u8()) + 100);
}

// Any key of the settings table, set to an edge value or a binding, or any
// slot meaning, moved as a loaded file would move it, or either array's
// declared size.
void changeSetting(ByteReader& in) {
    constexpr std::size_t kSlotKeys = slot::kPanel.size() + slot::kSound.size();
    const std::size_t pick = in.u8() % (kSettingKeys.size() + kSlotKeys + 2);
    Settings& s = settings();
    if (pick >= kSettingKeys.size() + kSlotKeys) {
        (pick == kSettingKeys.size() + kSlotKeys ? s.PanelSlots : s.SoundSlots) = sizeText(in);
        s.resolveSlots();
        return;
    }
    if (pick >= kSettingKeys.size()) {
        const std::size_t meaning = pick - kSettingKeys.size();
        (meaning < s.Panel.size() ? s.Panel[meaning] : s.Sound[meaning - s.Panel.size()]) =
            slotText(in);
        s.resolveSlots();
        return;
    }
    const SettingKey& key = kSettingKeys[pick];
    if (key.isInt)
        settings().*key.intField = edgeInt(in);
    else
        settings().*key.textField = std::string(bindingText(in.u8()));
}

struct Host {
    std::int32_t power = 0;
    std::int32_t brake = 0;
    std::int32_t reverser = 0;
    std::int32_t time = 0;
};

void frame(ByteReader& in, Host& host) {
    // On the heap at exactly the declared size and its guard, so ASan sees
    // any stray write beyond, and the checks below one into the guard.
    const Layout layout(settings().slots);
    std::vector<std::int32_t> panel(layout.panel.size(), kUntouched);
    std::vector<std::int32_t> sound(layout.sound.size(), kUntouched);

    VehicleState state{};
    for (std::int32_t& x : state.hostOnly0) x = in.i32();
    state.speed = speedValue(in);
    state.time = host.time = nextTime(in, host.time);

    const bool shutAtStart = runState.doorsShut;
    const std::int32_t dir = settings().DIR;
    const Handles h = Elapse(state, panel.data(), sound.data());

    FUZZ_CHECK(h.brake == host.brake);
    FUZZ_CHECK(h.reverser == host.reverser);
    FUZZ_CHECK(h.constantSpeed == 0);
    FUZZ_CHECK(h.power == (dir == 0 || shutAtStart ? host.power : 0));

    for (std::size_t i = 0; i < panel.size(); ++i) {
        if (layout.panel[i] == Kind::flag) {
            FUZZ_CHECK(panel[i] == 0 || panel[i] == 1);
        } else {
            FUZZ_CHECK(panel[i] == kUntouched);
        }
    }
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const std::int32_t v = sound[i];
        switch (layout.sound[i]) {
            case Kind::cue:
                FUZZ_CHECK(v == 1 || v == 2);
                break;
            case Kind::doorCue:
                FUZZ_CHECK(v == 1 || v == 2 || v == -10000);
                break;
            case Kind::loop:
                FUZZ_CHECK(v == 0 || v == -10000);
                break;
            default:
                FUZZ_CHECK(v == kUntouched);
                break;
        }
    }
    static_assert(slot::kPanel[0].slot == slot::kDoorsShut);
    const int shutLamp = settings().slots.panel[0];
    if (shutLamp != slotmap::kOff)
        FUZZ_CHECK(panel[static_cast<std::size_t>(shutLamp)] == (runState.doorsShut ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The load-time state, as a freshly loaded library has it.
    runState = RunState{};
    settings().setDefaults();
    settings().lastPath = "./ATS.ini";
    drawGenerator().seed();

    Host host;
    ByteReader in(data, size);
    while (!in.empty()) {
        switch (in.u8() % 17) {
            case 0:
                Load();
                break;
            case 1:
                Dispose();
                break;
            case 2:
                FUZZ_CHECK(GetPluginVersion() == 0x00020000);
                break;
            case 3: {
                VehicleSpec spec{};
                for (std::int32_t& x : spec.hostOnly) x = in.i32();
                SetVehicleSpec(spec);
                break;
            }
            case 4:
                Initialize(edgeInt(in));
                break;
            case 5:
                frame(in, host);
                break;
            case 6:
                SetPower(host.power = edgeInt(in));
                break;
            case 7:
                SetBrake(host.brake = edgeInt(in));
                break;
            case 8:
                SetReverser(host.reverser = edgeInt(in));
                break;
            case 9:
                KeyDown(keyCode(in));
                break;
            case 10:
                KeyUp(keyCode(in));
                break;
            case 11:
                HornBlow(edgeInt(in));
                break;
            case 12:
                DoorOpen();
                break;
            case 13:
                DoorClose();
                break;
            case 14:
                SetSignal(edgeInt(in));
                break;
            case 15: {
                BeaconData beacon{};
                beacon.type = edgeInt(in);
                beacon.hostOnly[0] = in.i32();
                beacon.hostOnly[1] = in.i32();
                beacon.value = edgeInt(in);
                SetBeaconData(beacon);
                break;
            }
            default:
                changeSetting(in);
                break;
        }
    }
    return 0;
}
