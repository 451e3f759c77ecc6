// The timeline as a picture: lanes for speed (with the beacons passed), the
// power and brake handles and the interlock, the released side, doors open,
// closing (split where a re-open came), the host's door report, the other
// lamps, the sounds (one-shot marks, looped and stopped ones), the key presses
// (acted or ignored) and the scenario's expectations.
#pragma once

#include <iosfwd>

#include "host/report/trace.h"

namespace host {

enum class LampLane { automatic, on, off };

struct SvgOptions {
    LampLane lamps = LampLane::automatic;  // automatic: when one of its lamps changes
};

void writeSvg(std::ostream& out, const Trace& trace, const SvgOptions& options = {});

}  // namespace host
