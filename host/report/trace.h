// The record of a run as a person reads it: the calls' words, the times, and
// the table, CSV and JSONL a run prints.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "host/model/trace.h"

namespace host {

// Whether a change is worth a line in a timeline: every panel change, and
// every sound command except "keep", which tells the host to do nothing.
bool shownChange(const SlotChange& change);
// Whether a frame is: the first one, and any frame where the handles changed
// or a shown slot changed.
bool shownFrame(const Trace& trace, std::size_t frame);

// "D = DoorL" style text for a call.
// With `translatedNote`, the note in the language in use, for a person.
std::string callText(const CallAction& call, bool translatedNote = false);
// "12.016" (seconds with milliseconds).
std::string secondsText(std::int32_t ms);

void writeTable(std::ostream& out, const Trace& trace);
void writeCsv(std::ostream& out, const Trace& trace);
void writeJsonl(std::ostream& out, const Trace& trace);
// One of the three by its --format word: "table", "csv" or "jsonl".
void writeTrace(std::ostream& out, const Trace& trace, std::string_view format);

}  // namespace host
