// The writer thread's side of a recording: it drains the ring, encodes the
// records against each other, writes them as blocks, and flushes at least
// twice a second, so a host that is killed loses at most the last second.
// A block also closes after kBlockFrames frames, so that one damaged block
// costs about a second of the drive however fast the host ran it.
// A write that fails or a file that reaches its size limit ends the
// recording; the host's thread is told through `recording`.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "os/clock.h"
#include "recorder/log.h"
#include "recorder/platform.h"
#include "recorder/ring.h"
#include "recording/encoder.h"

namespace rec {

class Writer {
public:
    Writer(Ring& ring, sys::AppendFile& file, const Log& log, std::atomic<bool>& recording,
           int panelSlots, int soundSlots, std::uint64_t maxBytes, std::uint64_t written);

    // The thread's body: runs until stop() and the ring is empty.
    static void main(void* self) { static_cast<Writer*>(self)->run(); }
    // Frames and calls dropped after the last gap record, told at the end.
    void stop(std::uint64_t droppedFrames, std::uint64_t droppedCalls, EndReason reason);
    // From a crash handler (nothing allocated, no lock taken): writes what
    // the ring holds and an end that says where it crashed, then opens
    // ended(); the writer allocates nothing on that way until the end is
    // written, as the crashed thread may hold the heap's lock.
    void crash(std::uint64_t droppedFrames, std::uint64_t droppedCalls, const Crash& where);
    sys::Latch& ended() { return ended_; }
    // Test hook: takes nothing from the ring for `ms`, as a stalled disk would.
    void hold(int ms) {
        holdUntil_.store(os::monotonicUs() + static_cast<std::uint64_t>(ms) * 1000);
    }

    static constexpr std::uint64_t kFlushUs = 500000;
    // A second at 60 frames a second.
    static constexpr std::uint32_t kBlockFrames = 60;

private:
    void run();
    void drain();
    void encode(const std::uint8_t* record);
    void gap(std::uint64_t frames, std::uint64_t calls);
    bool writeBlock(BlockType type, const std::vector<std::uint8_t>& payload);
    void closeBlock();
    void finish();
    void finishCrashed();
    void fail(const std::string& why);

    Ring& ring_;
    sys::AppendFile& file_;
    const Log& log_;
    std::atomic<bool>& recording_;
    Encoder encoder_;
    std::vector<std::uint8_t> record_;
    std::vector<std::uint8_t> block_;
    std::vector<std::uint8_t> framed_;
    std::uint64_t maxBytes_;
    std::uint64_t written_;
    std::uint64_t frames_ = 0;
    std::uint32_t blockFrames_ = 0;  // frames in block_
    std::uint64_t calls_ = 0;
    std::uint64_t gapsLogged_ = 0;
    bool failed_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> holdUntil_{0};
    sys::Wakeup wake_;
    std::uint64_t finalFrames_ = 0, finalCalls_ = 0;
    EndReason reason_ = EndReason::disposed;
    std::uint64_t stopUs_ = 0;  // when stop() came
    Crash crash_;
    std::vector<std::uint8_t> end_;  // room for the end block made after a crash
    sys::Latch ended_;
};

}  // namespace rec
