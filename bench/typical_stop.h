// One station stop from approach to departure, driven through a loaded
// plugin's exports as the host would: the fixed sequence the instruction
// counts run.
#pragma once

#include <cstdint>

#include "host/load/plugin.h"
#include "settings/slot_map.h"

struct StopRun {
    std::int64_t elapseCalls = 0;
    std::int64_t keyDownCalls = 0;
    // Whether the stop went as a stop goes, judged from what the host sees:
    // every cue of the sequence that a slot shows reached it in its phase,
    // and the power cut while released and restored after the shut.
    bool complete = false;
};

// For a plugin freshly loaded whose settings file gives `slots` (a meaning
// that is off is not looked for).
StopRun runTypicalStop(const host::PluginApi& plugin,
                       const slotmap::SlotMap& slots = slotmap::defaultSlotMap());
