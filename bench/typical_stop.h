// One station stop from approach to departure, driven through a loaded
// plugin's exports as the host would: the fixed sequence the instruction
// counts run.
#pragma once

#include <cstdint>

#include "host/load/plugin.h"

struct StopRun {
    std::int64_t elapseCalls = 0;
    std::int64_t keyDownCalls = 0;
    // Whether the stop went as a stop goes, judged from the slots alone: every
    // cue of the sequence reached the sound slots in its phase.
    bool complete = false;
};

// For a plugin freshly loaded with the default settings.
StopRun runTypicalStop(const host::PluginApi& plugin);
