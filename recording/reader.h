// Reading a recording. A file that is not a recording, or one of a newer
// format, is refused with the byte offset and what was expected there; a
// torn or damaged tail is reported the same way, and everything before it
// is kept.
#pragma once

#include <cstdint>
#include <filesystem>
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
    EndReason reason;
    std::uint64_t frames;
    std::uint64_t calls;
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

}  // namespace rec
