// Replaying a recording against a plugin: the captured files beside it in a
// fresh folder, every call in the recorded order with the recorded records,
// and every frame's handles and slots compared with what was recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/report/trace.h"
#include "recording/reader.h"

namespace host {

struct SlotDivergence {
    Array array;
    int slot;
    std::int32_t recorded;
    std::int32_t replayed;
};

// A recorded call, with the time of the frame before it.
struct RecordedCall {
    rec::Event event;
    std::int32_t time;
};

struct Divergence {
    std::size_t frame;  // index among the recorded frames
    std::size_t event;  // index of its Elapse among the events
    std::int32_t time;
    bool handles = false;
    Handles recordedHandles{}, replayedHandles{};
    std::vector<SlotDivergence> slots;
    std::vector<RecordedCall> before;  // the first's: the last calls before it, oldest first
};

// The recorded event being replayed, for a hang's message.
struct ReplayPosition {
    rec::Event event{};
    std::uint64_t index = 0;
    std::int32_t time = 0;  // the frame's, or for a call the last frame's before it
};

struct ReplayOptions {
    bool all = false;    // go on after the first divergence
    bool trace = false;  // keep the replay's trace for printing or drawing
    bool keepFolder = false;
    ReplayPosition* position = nullptr;  // kept up to date when given
};

struct ReplayOutcome {
    bool loaded = false;
    std::string error;
    std::vector<Divergence> divergences;
    std::size_t framesCompared = 0;
    std::size_t callsMade = 0;
    bool stoppedAtGap = false;  // frames were dropped in the recording: compared up to there
    // The recording ended by a crash in a call other than Elapse, which it
    // holds as its last: not made again.
    bool skippedCrashedCall = false;
    double seconds = 0;  // the replay loop alone
    Trace trace;
    std::string folder;  // when kept
};

// The timeout's message for a call made with process::enterCall(index of the event).
std::string eventText(const ReplayPosition& position);

ReplayOutcome replayRecording(const rec::Source& source, const std::filesystem::path& pluginFile,
                              const ReplayOptions& options);
ReplayOutcome replayRecording(const rec::Recording& recording, const std::filesystem::path& plugin,
                              const ReplayOptions& options);

// 0 when every frame of a whole recording was replayed and none diverged;
// 1 when one diverged; kNotWholeStatus when none diverged but not all of
// the drive was compared (the recording is not whole, ends at its size
// limit, has a gap, or holds no frame). `why` says what was not compared.
int replayStatus(const rec::Recording& recording, const ReplayOutcome& outcome, std::string* why);

// The plugin a recording names, found beside the recording or in the folder
// above it.
std::filesystem::path pluginBeside(const std::filesystem::path& recordingFile,
                                   const rec::Recording& recording);

}  // namespace host
