// Arbitrary bytes decoded into a sequence of calls of the sixteen exports, with
// arbitrary arguments and settings: times anywhere in int32 and going
// backwards, any float speed, any key code, any beacon. Under ASan and UBSan
// nothing may crash or misbehave; each frame writes only the slots it owns,
// each with a value its table allows, into arrays of exactly the documented
// size, and returns the handles the interlock rule gives.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "abi/exports.h"
#include "abi/keys.h"
#include "byte_reader.h"
#include "controller/draws.h"
#include "controller/run_state.h"
#include "fuzz_check.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

// Arrays of exactly the least size the interface allows.
constexpr std::size_t kPanelSize = slot::kMinPanelSize;
constexpr std::size_t kSoundSize = slot::kMinSoundSize;
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// The values each sound slot may take: the cues 1 or 2, the door cues also a
// stop, the released sounds 0 or a stop. Every documented panel slot is a flag.
constexpr int kCueSlots[] = {slot::kDepart, slot::kStopCue,    slot::kShut,   slot::kRelease,
                             slot::kSwitch, slot::kModeSwitch, slot::kDelayed};
constexpr int kDoorCueSlots[] = {slot::kOpenLeft, slot::kOpenRight, slot::kCloseLeft,
                                 slot::kCloseRight};
constexpr int kLoopSlots[] = {slot::kReleasedMode0, slot::kReleasedMode1};

// What each slot may hold, looked up per index.
enum class Kind : std::uint8_t { untouched, flag, cue, doorCue, loop };

struct Kinds {
    Kind panel[kPanelSize] = {};
    Kind sound[kSoundSize] = {};
    Kinds() {
        for (const slot::Info& i : slot::kPanel) panel[i.slot] = Kind::flag;
        for (int i : kCueSlots) sound[i] = Kind::cue;
        for (int i : kDoorCueSlots) sound[i] = Kind::doorCue;
        for (int i : kLoopSlots) sound[i] = Kind::loop;
    }
};

const Kinds kinds;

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

// Any key of the settings table, set to an edge value or a binding.
void changeSetting(ByteReader& in) {
    const SettingKey& key = kSettingKeys[in.u8() % kSettingKeys.size()];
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

void frame(ByteReader& in, Host& host, std::int32_t* panel, std::int32_t* sound) {
    for (std::size_t i = 0; i < kPanelSize; ++i) panel[i] = kUntouched;
    for (std::size_t i = 0; i < kSoundSize; ++i) sound[i] = kUntouched;

    VehicleState state{};
    for (std::int32_t& x : state.hostOnly0) x = in.i32();
    state.speed = speedValue(in);
    state.time = host.time = nextTime(in, host.time);

    const bool shutAtStart = runState.doorsShut;
    const std::int32_t dir = settings().DIR;
    const Handles h = Elapse(state, panel, sound);

    FUZZ_CHECK(h.brake == host.brake);
    FUZZ_CHECK(h.reverser == host.reverser);
    FUZZ_CHECK(h.constantSpeed == 0);
    FUZZ_CHECK(h.power == (dir == 0 || shutAtStart ? host.power : 0));

    for (std::size_t i = 0; i < kPanelSize; ++i) {
        if (kinds.panel[i] == Kind::flag) {
            FUZZ_CHECK(panel[i] == 0 || panel[i] == 1);
        } else {
            FUZZ_CHECK(panel[i] == kUntouched);
        }
    }
    for (std::size_t i = 0; i < kSoundSize; ++i) {
        const std::int32_t v = sound[i];
        switch (kinds.sound[i]) {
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
    FUZZ_CHECK(panel[20] == (runState.doorsShut ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The load-time state, as a freshly loaded library has it.
    runState = RunState{};
    settings().setDefaults();
    settings().lastPath = "./ATS.ini";
    drawGenerator().seed();

    // Exactly the documented sizes, on the heap, so ASan sees any stray write.
    auto* panel = new std::int32_t[kPanelSize];
    auto* sound = new std::int32_t[kSoundSize];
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
                frame(in, host, panel, sound);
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
    delete[] panel;
    delete[] sound;
    return 0;
}
