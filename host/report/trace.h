// What a scenario run saw: every frame the plugin computed, every call the
// host made, and each slot's history, so that expectations, the printed
// timeline and the picture all read the same record.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abi/exports.h"
#include "host/report/slots.h"
#include "host/run/scenario.h"

namespace host {

struct SlotChange {
    Array array;
    int slot;
    std::int32_t before;
    std::int32_t after;
};

struct TraceFrame {
    int line;
    std::int32_t time;
    float speed;
    Handles handles;
    std::vector<SlotChange> changes;
};

struct TraceCall {
    int line;                 // 0 for calls the host makes by itself
    std::size_t beforeFrame;  // index of the frame that follows the call
    std::int32_t time;
    CallAction call;
};

// An expectation of the scenario with its verdict, for the picture.
struct CheckedExpectation {
    int line;
    std::string text;
    std::size_t first;  // the frames it looked at, inclusive
    std::size_t last;
    bool met;
    bool checked = true;  // false: on a meaning the settings write nowhere
};

struct Trace {
    std::string title;
    std::string scenarioFile;
    std::string pluginFile;
    bool window = false;  // a part of a longer run, from a frame after its first
    // Where the plugin's settings file had it write each meaning: the names
    // every report gives the slots.
    SlotMap slots = kDefaultSlots;
    std::vector<TraceFrame> frames;
    std::vector<TraceCall> calls;
    std::vector<CheckedExpectation> checks;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kPanelSize> panelHistory;
    std::array<std::vector<std::pair<std::size_t, std::int32_t>>, kSoundSize> soundHistory;

    // The slot's value after frame `frame` (0 before the plugin wrote it).
    std::int32_t valueAt(Array array, int slot, std::size_t frame) const;
};

// Whether a change is worth a line in a timeline: every panel change, and
// every sound command except "keep", which tells the host to do nothing.
bool shownChange(const SlotChange& change);
// Whether a frame is: the first one, and any frame where the handles changed
// or a shown slot changed.
bool shownFrame(const Trace& trace, std::size_t frame);

// "D = DoorL" style text for a call.
std::string callText(const CallAction& call);
// "12.016" (seconds with milliseconds).
std::string secondsText(std::int32_t ms);

void writeTable(std::ostream& out, const Trace& trace);
void writeCsv(std::ostream& out, const Trace& trace);
void writeJsonl(std::ostream& out, const Trace& trace);
// One of the three by its --format word: "table", "csv" or "jsonl".
void writeTrace(std::ostream& out, const Trace& trace, std::string_view format);

}  // namespace host
