// A recording as a scenario for `atshost run`: the captured settings as
// `setting` and `ats-ini` lines, then every call and frame in order, with,
// on request, an expectation for every change the plugin made, so that a
// drive from the field becomes a regression scenario.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "recording/reader.h"

namespace host {

struct ConvertOptions {
    bool expect = false;
    std::string source;  // the recording's name, for the scenario's comments
};

// Writes the scenario to `out` as the events are read, and returns the
// frames it makes. A gap (frames the recorder dropped) becomes a comment
// that says how many, and the time jumps over it to the next recorded frame.
// Frames a fixed step apart with nothing between them become one `run`: at
// one speed, or along a ramp where the runner's ramp gives every frame's
// speed to the bit; elsewhere a `frame` each.
std::size_t writeScenario(std::ostream& out, const rec::Source& source,
                          const ConvertOptions& options);

}  // namespace host
