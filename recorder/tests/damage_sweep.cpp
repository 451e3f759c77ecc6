// A recording cut at every offset and hit by seeded single-bit flips: each
// damaged copy is read without a crash or a hang, keeps every whole block
// before the damage, and the replay's exit status is never 0.
//
//   atsrec_damage_sweep RECORDING PLUGIN [--flips N] [--seed S]
//
// The replay is made once for each distinct prefix of events that a damaged
// copy keeps (it is deterministic in those events); each copy's exit status
// is then what the replay command would decide from its own reading.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/replay/open_recording.h"
#include "host/replay/replay.h"
#include "recorder/writer.h"
#include "recording/format.h"
#include "recording/reader.h"

namespace {

struct Sweep {
    std::vector<std::uint8_t> file;
    std::filesystem::path plugin;
    std::vector<std::size_t> blockEnds;  // after the preamble: the end of each block
    std::vector<std::size_t> framesAt;   // frames read from the file cut at each end
    std::map<std::size_t, host::ReplayOutcome> replays;  // by events kept
    int failures = 0;

    // Frames in the whole blocks that end at or before `offset`.
    std::size_t framesBefore(std::size_t offset) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < blockEnds.size() && blockEnds[i] <= offset; ++i)
            n = framesAt[i];
        return n;
    }

    const host::ReplayOutcome& replay(const rec::Recording& r) {
        auto it = replays.find(r.events.size());
        if (it == replays.end())
            it = replays.emplace(r.events.size(), host::replayRecording(r, plugin, {})).first;
        return it->second;
    }

    void fail(const std::string& what) {
        if (failures++ < 20) std::printf("FAIL %s\n", what.c_str());
    }

    // One damaged copy; `intactBefore` is the offset of the first damaged
    // byte, or the length the copy was cut to.
    void check(const std::vector<std::uint8_t>& bytes, std::size_t intactBefore,
               const std::string& what) {
        const rec::ReadResult r = rec::readRecording(bytes.data(), bytes.size());
        if (!r.recording) {
            // Refused: only damage in the preamble or the header may do that.
            if (intactBefore >= blockEnds.front())
                fail(what + ": refused (" + r.error.text() + ")");
            return;
        }
        const std::size_t kept = r.recording->frames.size(), want = framesBefore(intactBefore);
        if (kept != want)
            fail(what + ": kept " + std::to_string(kept) + " frames, the whole blocks before " +
                 "the damage hold " + std::to_string(want));
        const int status = host::replayStatus(*r.recording, replay(*r.recording), nullptr);
        if (status == 0) fail(what + ": the replay exits 0");
    }
};

std::vector<std::uint8_t> readAll(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: atsrec_damage_sweep RECORDING PLUGIN [--flips N] [--seed S]\n");
        return 2;
    }
    int flips = 500;
    unsigned seed = 19;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--flips") flips = std::stoi(argv[i + 1]);
        if (std::string(argv[i]) == "--seed") seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    Sweep s;
    s.file = readAll(argv[1]);
    s.plugin = std::filesystem::absolute(argv[2]);
    const rec::ReadResult whole = rec::readRecording(s.file.data(), s.file.size());
    if (!whole.recording || !host::isWhole(*whole.recording)) {
        std::printf("FAIL the recording itself is not whole\n");
        return 1;
    }
    const host::ReplayOutcome first = host::replayRecording(*whole.recording, s.plugin, {});
    if (host::replayStatus(*whole.recording, first, nullptr) != 0) {
        std::printf("FAIL the whole recording does not replay with exit status 0\n");
        return 1;
    }
    for (std::size_t at = rec::kPreambleSize; at + 4 <= s.file.size();) {
        const std::size_t length = s.file[at] | s.file[at + 1] << 8 | s.file[at + 2] << 16 |
                                   static_cast<std::size_t>(s.file[at + 3]) << 24;
        at += rec::kBlockOverhead + length;
        s.blockEnds.push_back(at);
        s.framesAt.push_back(rec::readRecording(s.file.data(), at).recording->frames.size());
    }
    const std::size_t eventBlocks = s.blockEnds.size() - 2;  // less the header and the end
    // At desk speed only the frame bound closes blocks: none may hold more.
    std::size_t mostFrames = 0;
    for (std::size_t i = 1; i < s.framesAt.size(); ++i)
        mostFrames = std::max(mostFrames, s.framesAt[i] - s.framesAt[i - 1]);
    if (mostFrames > rec::Writer::kBlockFrames)
        s.fail("a block holds " + std::to_string(mostFrames) + " frames");

    for (std::size_t cut = 0; cut < s.file.size(); ++cut)
        s.check({s.file.begin(), s.file.begin() + static_cast<std::ptrdiff_t>(cut)}, cut,
                "cut at " + std::to_string(cut));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> where(0, s.file.size() - 1);
    for (int i = 0; i < flips; ++i) {
        std::vector<std::uint8_t> bytes = s.file;
        const std::size_t at = where(random);
        const int bit = static_cast<int>(random() % 8);
        bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1u << bit));
        // A flip in the preamble's reserved field damages no block: all are kept.
        const bool reserved = at == 10 || at == 11;
        s.check(bytes, reserved ? s.file.size() : at,
                "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped");
    }
    std::printf(
        "%zu bytes, %zu frames in %zu event blocks (at most %zu frames in one): %zu cuts "
        "and %d flips, %d failures, %zu replays\n",
        s.file.size(), whole.recording->frames.size(), eventBlocks, mostFrames, s.file.size(),
        flips, s.failures, s.replays.size());
    return s.failures == 0 ? 0 : 1;
}
