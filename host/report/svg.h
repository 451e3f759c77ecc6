// The timeline as a picture: lanes for speed, the power handle and its
// interlock, the released side, doors open, closing and the host's door
// report, with a marker for every cue and key press.
#pragma once

#include <iosfwd>

#include "host/report/trace.h"

namespace host {

void writeSvg(std::ostream& out, const Trace& trace);

}  // namespace host
