// Reading a recording. A file that is not a recording, or one of a newer
// format, is refused with the byte offset and what was expected there; a
// torn or damaged tail is reported the same way, and everything before it
// is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recording/format.h"

namespace rec {

struct Problem {
    std::uint64_t offset = 0;
    std::string expected;  // "expected ..." without the word
    // "at byte N: expected ..."
    std::string text() const;
};

// A slot and its value after the event: `key` as slotKey() makes it.
struct SlotChange {
    std::uint32_t key;
    std::int32_t value;
};

struct Frame {
    VehicleState state;
    Handles handles;
    std::uint32_t hostFirst, hostCount;      // into Recording::changes: the host's writes
    std::uint32_t changeFirst, changeCount;  // into Recording::changes: the plugin's
};

struct Event {
    std::uint8_t tag;                   // a CallId, or kTagGap
    std::uint32_t frame;                // Elapse: its index in frames; otherwise frames before it
    std::int32_t args[kMaxEventWords];  // as many as eventWords() says
    std::uint64_t offset;               // where its block starts in the file
};

struct Gap {
    std::uint32_t beforeFrame;  // index of the first frame recorded after it
    std::uint64_t frames;
    std::uint64_t calls;
};

struct End {
    EndReason reason{};
    std::uint64_t frames = 0;
    std::uint64_t calls = 0;
    std::string note;
    Crash crash;  // with EndReason::crashed
};

struct Recording {
    std::uint16_t version = 0;
    Header header;
    std::vector<Event> events;
    std::vector<Frame> frames;
    std::vector<SlotChange> changes;
    std::vector<Gap> gaps;
    std::optional<End> end;
    std::optional<Problem> tail;  // where reading stopped early, if it did
    // Fields this version writes as zero that were not: read on regardless.
    std::vector<Problem> warnings;
    std::uint64_t size = 0;  // bytes in the file
};

struct ReadResult {
    std::optional<Recording> recording;
    Problem error;  // when there is no recording
};

ReadResult readRecording(const std::uint8_t* data, std::size_t size);
// The file's bytes, or a problem at offset 0 when it cannot be read.
ReadResult readRecordingFile(const std::filesystem::path& file);

// One event as a reader hands it on.
struct Step {
    const Event& event;
    const Frame* frame;         // for a frame (Elapse)
    const SlotChange* changes;  // what frame->hostFirst and changeFirst index
    const Gap* gap;             // for a gap
};
// Called for each event in order; false stops the walk.
using StepFunction = std::function<bool(const Step&)>;

// What the commands need to know of the events before walking them.
struct Totals {
    std::uint64_t events = 0;
    std::uint64_t frames = 0;
    std::uint64_t calls = 0;  // events that are neither frames nor gaps
    bool load = false;        // a Load call is among them
    bool dispose = false;
    std::uint8_t lastTag = kNoCall;  // the last event's, kNoCall with none
    // The events before the Dispose calls that close the recording, if any.
    std::uint64_t beforeClosingDispose = 0;
    void add(const Event& e);
};

// A recording's events, wherever they are kept: the commands walk them in
// order, once or a few times, and hold no more than one at a time.
class Source {
public:
    virtual ~Source() = default;
    // The header, end, tail, warnings, size and gaps; the events only when
    // they are held in memory.
    virtual const Recording& recording() const = 0;
    virtual const Totals& totals() const = 0;
    virtual void forEach(const StepFunction& f) const = 0;
};

// A recording held in memory (tests build and change them).
class HeldRecording : public Source {
public:
    explicit HeldRecording(const Recording& r);
    const Recording& recording() const override { return r_; }
    const Totals& totals() const override { return totals_; }
    void forEach(const StepFunction& f) const override;

private:
    const Recording& r_;
    Totals totals_;
};

// A recording read from its file a block at a time, so that memory stays
// bounded however long the drive: opening reads the file through once and
// keeps everything but the events; forEach() reads them again, block by
// block, up to where the first reading stopped.
class RecordingFile : public Source {
public:
    // Reads the whole of `file` once; result() says what readRecordingFile
    // would, with no events, frames or changes in the recording.
    explicit RecordingFile(const std::filesystem::path& file);
    const ReadResult& result() const { return result_; }
    const Recording& recording() const override { return *result_.recording; }
    const Totals& totals() const override { return totals_; }
    // Throws std::runtime_error when the file no longer reads as it did.
    void forEach(const StepFunction& f) const override;

private:
    std::string name_;            // as given, for messages
    std::filesystem::path file_;  // absolute: a replay changes the current folder
    ReadResult result_;
    Totals totals_;
    std::uint64_t eventsEnd_ = 0;  // where the events that were read end
};

}  // namespace rec
