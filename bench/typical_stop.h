// One station stop from approach to departure, driven through the exported
// functions as the host would: the fixed sequence the instruction counts run.
#pragma once

#include <cstdint>

struct StopRun {
    std::int64_t elapseCalls = 0;
    std::int64_t keyDownCalls = 0;
    // Whether the stop went as a stop goes: every cue of the sequence reached
    // the sound slots in its phase.
    bool complete = false;
};

StopRun runTypicalStop();
