// The panel and sound slots of the door interface and the commands a sound
// slot takes, with the words a host uses for them. These numbers are the
// interface, not one plugin's internals: the plugin writes exactly these, and
// hosts describe and check exactly these.
#pragma once

#include <stdint.h>

#include <array>
#include <string_view>

// A beacon's meaning as a person reads it, marked for the message catalogue
// (scripts/update-po.sh), which the desk tools show in the reader's language.
// The slots' meanings and labels below reach the catalogue from their rows,
// in the contexts "slot meaning" and "slot label".
inline constexpr std::string_view meaningText(std::string_view text) { return text; }

// Values a sound slot accepts.
namespace sound {
inline constexpr int32_t kStop = -10000;
inline constexpr int32_t kLoop = 0;
inline constexpr int32_t kPlayOnce = 1;
inline constexpr int32_t kLeave = 2;

// Each command with the one word hosts use for it, in scenarios and in every
// message and trace.
struct Command {
    int32_t value;
    std::string_view word;
};

inline constexpr std::array<Command, 4> kCommands = {{
    {kPlayOnce, "play-once"},
    {kLoop, "play-looped"},
    {kStop, "stop"},
    {kLeave, "keep"},
}};

// The command's word, or empty for a value that is no command.
constexpr std::string_view wordOf(int32_t value) {
    for (const Command& c : kCommands) {
        if (c.value == value) return c.word;
    }
    return {};
}

constexpr bool isCommand(int32_t value) { return !wordOf(value).empty(); }
}  // namespace sound

namespace slot {
// Panel.
inline constexpr int kDoorsShut = 20;
inline constexpr int kRightReleased = 200;
inline constexpr int kLeftReleased = 201;
inline constexpr int kRightIndicator = 202;
inline constexpr int kLeftIndicator = 203;
inline constexpr int kDoorCarMode = 204;
inline constexpr int kLeftSwitch = 205;
inline constexpr int kRightSwitch = 206;
inline constexpr int kHostOpenBlink = 207;
inline constexpr int kShutWhileHostOpen = 210;
inline constexpr int kMoving = 238;

// Sound. The stop cue is named apart from sound::kStop, the command.
inline constexpr int kDepart = 95;
inline constexpr int kStopCue = 96;
inline constexpr int kOpenLeft = 150;
inline constexpr int kOpenRight = 151;
inline constexpr int kCloseLeft = 152;
inline constexpr int kCloseRight = 153;
inline constexpr int kShut = 154;
inline constexpr int kRelease = 155;
inline constexpr int kSwitch = 156;
inline constexpr int kModeSwitch = 157;
inline constexpr int kReleasedMode0 = 158;
inline constexpr int kReleasedMode1 = 159;
inline constexpr int kDelayed = 160;

// The least the host's arrays must hold, as the interface promises: one past
// the highest default slot. A slot is valid below these unless a settings
// file declares that its host gives more (kMaxArraySize at most).
inline constexpr int kMinPanelSize = kMoving + 1;
inline constexpr int kMinSoundSize = kDelayed + 1;

// The most slots an array may be declared to hold, as the simulator's hold.
inline constexpr int kMaxArraySize = 256;

// How many slots the panel and sound arrays of the desk's hosts that stand
// in for the simulator hold (the test host's run, the desk cab, the tests);
// validate and the fuzzers give exactly the least instead.
inline constexpr int kArraySize = kMaxArraySize;
static_assert(kArraySize >= kMinPanelSize && kArraySize >= kMinSoundSize);

struct Info {
    int slot;
    std::string_view alias;    // kebab-case name usable in scenarios
    std::string_view meaning;  // what a 1 (panel) or a command (sound) means
    bool cue;                  // a one-shot sound cue, as opposed to a continuous sound
    std::string_view label;    // the meaning in a few letters, for a picture's margin or marks
    std::string_view key;      // the settings file's key that moves this meaning to another slot
};

inline constexpr auto kPanel = std::to_array<Info>({
    {kDoorsShut, "doors-shut", "doors shut", false, "doors shut", "DoorsShut"},
    {kRightReleased, "right-released", "right side released", false, "R released", "RightReleased"},
    {kLeftReleased, "left-released", "left side released", false, "L released", "LeftReleased"},
    {kRightIndicator, "right-indicator", "right indicator", false, "R indicator", "RightIndicator"},
    {kLeftIndicator, "left-indicator", "left indicator", false, "L indicator", "LeftIndicator"},
    {kDoorCarMode, "car-mode", "door-car mode", false, "door-car mode", "DoorCarMode"},
    {kLeftSwitch, "left-switch", "left release switch", false, "L release switch", "LeftSwitch"},
    {kRightSwitch, "right-switch", "right release switch", false, "R release switch",
     "RightSwitch"},
    {kHostOpenBlink, "host-open-blink", "host doors open (blinking)", false, "host open, blink",
     "HostOpenBlink"},
    {kShutWhileHostOpen, "shut-while-host-open", "shut, host doors not reported closed", false,
     "shut, host open", "ShutWhileHostOpen"},
    {kMoving, "moving", "moving", false, "moving", "Moving"},
});

inline constexpr auto kSound = std::to_array<Info>({
    {kDepart, "depart", "departure cue", true, "depart", "Depart"},
    {kStopCue, "stop", "stop cue", true, "stop", "Stop"},
    {kOpenLeft, "open-left", "left opening cue", true, "open L", "OpenLeft"},
    {kOpenRight, "open-right", "right opening cue", true, "open R", "OpenRight"},
    {kCloseLeft, "close-left", "left closing cue", true, "close L", "CloseLeft"},
    {kCloseRight, "close-right", "right closing cue", true, "close R", "CloseRight"},
    {kShut, "shut", "shut cue", true, "shut", "Shut"},
    {kRelease, "release", "release cue", true, "release", "Release"},
    {kSwitch, "switch", "switch click", true, "switch", "Switch"},
    {kModeSwitch, "mode-switch", "mode switch click", true, "mode", "ModeSwitch"},
    {kReleasedMode0, "released-mode-0", "released sound, mode 0", false, "released 0",
     "ReleasedMode0"},
    {kReleasedMode1, "released-mode-1", "released sound, mode 1", false, "released 1",
     "ReleasedMode1"},
    {kDelayed, "delayed", "delayed cue", true, "delayed", "Delayed"},
});
}  // namespace slot

// The beacon types the plugin reads, with what a route author sets by each.
namespace beacon {
inline constexpr int32_t kMostDoors = 86;
inline constexpr int32_t kOpenChance = 87;
inline constexpr int32_t kCloseChance = 88;

struct Info {
    int32_t type;
    std::string_view meaning;
};

inline constexpr auto kTypes = std::to_array<Info>({
    {kMostDoors, meaningText("most doors open")},
    {kOpenChance, meaningText("chance to open (per mille; negative: the first opens at release)")},
    {kCloseChance, meaningText("chance to close (per mille)")},
});
}  // namespace beacon
