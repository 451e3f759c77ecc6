// A recording as a scenario for `atshost run`: the captured settings as
// `setting` and `ats-ini` lines, then every call and frame in order, with,
// on request, an expectation for every change the plugin made, so that a
// drive from the field becomes a regression scenario.
#pragma once

#include <cstddef>
#include <string>

#include "recording/reader.h"

namespace host {

struct ConvertOptions {
    bool expect = false;
    std::string source;  // the recording's name, for the scenario's comments
};

struct ConvertedScenario {
    std::string text;
    std::size_t frames = 0;  // the frames the text makes, counted as it was written
};

// A gap (frames the recorder dropped) becomes a comment that says how many,
// and the time jumps over it to the next recorded frame.
ConvertedScenario scenarioText(const rec::Recording& recording, const ConvertOptions& options);

}  // namespace host
