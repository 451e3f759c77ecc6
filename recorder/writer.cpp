/*
 * Takes call, frame and gap records from a ring, encodes them into a block in memory and appends
 * full or aged blocks to the recording file until it is told to stop. run is the loop: drain
 * empties the ring through encode, and closeBlock hands the block to writeBlock, which keeps the
 * size limit. stop and crash store why it ends and then set stop_, on which run drains what is
 * left and calls finish for the last gap, the end block and the log line. Once failed_ is set
 * nothing more is written, though the ring is still emptied.
 */
#include "recorder/writer.h"

#include <cstdio>
#include <cstring>

#include "po/messages.h"
#include "recorder/ring_record.h"

namespace rec {
namespace {
// Bytes kept free under the size limit for the end block.
constexpr std::uint64_t kEndReserve = 512;
// A threshold, not a maximum: drain compares the size after a record is encoded, so a block can
// end up larger by what that record added.
constexpr std::size_t kBlockTarget = 64u << 10;

// xgettext:c-format
constexpr const char* kEndedLine =
    messages::N_("recording ended (%s): %d frames, %d calls, %d bytes%s");
// The line is spelled out here so that the translation tools can extract it. The assertion stops
// the build if it and kEndedLogText drift apart.
static_assert(std::string_view(kEndedLine) == kEndedLogText);

// `late` goes straight after "bytes", so it has to bring its own comma or be empty.
std::string endedLine(const std::string& why, std::uint64_t frames, std::uint64_t calls,
                      std::uint64_t bytes, const std::string& late) {
    return messages::trf(kEndedLine, why, frames, calls, bytes, late);
}

// "the plugin crashed (signal 11) in Elapse", as the log says it.
std::string crashedWhy(const Crash& c) {
    // A call number of kExportCount or more means that no call was running, and it is not turned
    // into a name.
    const bool inCall = c.call < kExportCount;
    const std::string call = inCall ? std::string(callName(static_cast<CallId>(c.call))) : "";
    // The size of the code tells the two kinds apart: 11 is logged as signal 11, while 0xC0000005
    // is above 0xffff and is logged as an exception in hex.
    if (c.code > 0xffff) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c.code));
        return inCall ? messages::trf("the plugin crashed (exception 0x%s) in %s", hex, call)
                      : messages::trf("the plugin crashed (exception 0x%s) outside any call", hex);
    }
    const auto signal = static_cast<std::uint64_t>(c.code);
    return inCall ? messages::trf("the plugin crashed (signal %d) in %s", signal, call)
                  : messages::trf("the plugin crashed (signal %d) outside any call", signal);
}
}  // namespace

// Ring, file, log and the recording flag are held by reference, so they must outlive the writer.
// `written` is what counts against the limit from the start.
Writer::Writer(Ring& ring, sys::AppendFile& file, const Log& log, std::atomic<bool>& recording,
               int panelSlots, int soundSlots, std::uint64_t maxBytes, std::uint64_t written)
    : ring_(ring),
      file_(file),
      log_(log),
      recording_(recording),
      encoder_(panelSlots, soundSlots),
      maxBytes_(maxBytes),
      written_(written) {
    // Room for the largest record these slot counts allow, as drain copies a record in without
    // comparing sizes.
    record_.resize(maxFrameRecordSize(panelSlots, soundSlots));
    block_.reserve(kBlockTarget + record_.size() * 2);
    framed_.reserve(block_.capacity() + kBlockOverhead);
    // Reserved ahead because finishCrashed builds the end payload in it, where it should not have
    // to allocate.
    end_.reserve(kEndReserve);
}

// crash_ is set before stop, whose release store makes it visible to the thread in run.
void Writer::crash(std::uint64_t droppedFrames, std::uint64_t droppedCalls, const Crash& where) {
    crash_ = where;
    stop(droppedFrames, droppedCalls, EndReason::crashed);
}

// The plain fields have to be written before stop_ is stored: the release here and the acquire in
// run pass them to the writer's thread. The signal then cuts its wait short.
void Writer::stop(std::uint64_t droppedFrames, std::uint64_t droppedCalls, EndReason reason) {
    finalFrames_ = droppedFrames;
    finalCalls_ = droppedCalls;
    reason_ = reason;
    stopUs_ = os::monotonicUs();
    stop_.store(true, std::memory_order_release);
    wake_.signal();
}

void Writer::run() {
    std::uint64_t lastWrite = os::monotonicUs();
    for (;;) {
        // Read before the drain, so records put into the ring before the stop are there for this
        // round's drain to see.
        const bool stopping = stop_.load(std::memory_order_acquire);
        const std::uint64_t now = os::monotonicUs();
        // Held as a stalled disk holds it: whether stopping or not.
        if (now < holdUntil_.load()) {
            wake_.wait(1);
            continue;
        }
        drain();
        // A block that is not full is written once kFlushUs has passed, which bounds what a sudden
        // end can lose, or at once when stopping.
        if (!block_.empty() && (stopping || now - lastWrite >= kFlushUs)) {
            closeBlock();
            lastWrite = now;
        }
        // Records that came in during the last round get another one before the loop ends.
        if (stopping && ring_.ready() == 0) break;
        wake_.wait(5);
    }
    finish();
}

void Writer::drain() {
    // What is there now; what comes meanwhile waits for the next round.
    for (std::size_t ready = ring_.ready(); ready >= sizeof(RecordHead);) {
        // The head is peeked first for the record's size, which includes the head, then the whole
        // record is copied. take comes last, as it gives the space back to the ring.
        RecordHead head{};
        ring_.peek(&head, sizeof head);
        ring_.peek(record_.data(), head.size);
        ring_.take(head.size);
        ready -= head.size;
        // Records are still taken after a failure. Otherwise the ring would stay full and run,
        // which waits for it to be empty, could not end.
        if (!failed_) encode(record_.data());
        if (block_.size() >= kBlockTarget || blockFrames_ >= kBlockFrames) closeBlock();
    }
}

void Writer::encode(const std::uint8_t* record) {
    RecordHead head{};
    std::memcpy(&head, record, sizeof head);
    // Kinds below 16 are the call's own CallId, the others are RecordKind values. A kind that
    // matches none is passed over.
    if (head.kind < 16) {
        CallRecord c{};
        std::memcpy(&c, record, sizeof c);
        encoder_.call(block_, static_cast<CallId>(head.kind), c.args);
        ++calls_;
    } else if (head.kind == static_cast<std::uint32_t>(RecordKind::frame)) {
        FrameRecord f{};
        std::memcpy(&f, record, sizeof f);
        // The slot values follow the fixed part, the host's first and the changes after them: with
        // hostCount 2 and changeCount 3, values 0 and 1 are the host's and 2 to 4 the changes.
        const auto* values = reinterpret_cast<const SlotValue*>(record + sizeof f);
        encoder_.frame(
            block_, {f.state, f.handles, values, f.hostCount, values + f.hostCount, f.changeCount});
        ++frames_;
        ++blockFrames_;
    } else if (head.kind == static_cast<std::uint32_t>(RecordKind::gap)) {
        GapRecord g{};
        std::memcpy(&g, record, sizeof g);
        gap(g.frames, g.calls);
    }
}

void Writer::gap(std::uint64_t frames, std::uint64_t calls) {
    encoder_.gap(block_, frames, calls);
    // Each gap goes into the recording, but the log gets a line for the first 20 only, so a disk
    // that keeps stalling doesn't flood it.
    if (gapsLogged_++ < 20)
        log_.line(
            messages::trf("the recording fell behind (the disk stalled): %d frames and %d "
                          "calls dropped after frame %d",
                          frames, calls, frames_));
}

void Writer::closeBlock() {
    writeBlock(BlockType::events, block_);
    // Cleared whether or not the write worked, so a failed block is not tried again. The capacity
    // stays for the next one.
    block_.clear();
    blockFrames_ = 0;
}

bool Writer::writeBlock(BlockType type, const std::vector<std::uint8_t>& payload) {
    if (failed_) return false;
    framed_.clear();
    appendBlock(framed_, type, payload.data(), payload.size());
    // The end block is exempt, as the reserve is kept for it. With a limit of 1048576 bytes,
    // 1040000 written and a block of 9000, the sum with the reserve is 1049512, so that block is
    // left out and the end block goes in its place.
    if (type != BlockType::end && written_ + framed_.size() + kEndReserve > maxBytes_) {
        const std::string note = "size limit of " + std::to_string(maxBytes_ >> 20) +
                                 " MB reached at frame " + std::to_string(frames_);
        reason_ = EndReason::sizeLimit;
        const std::vector<std::uint8_t> end = endPayload(reason_, frames_, calls_, note);
        framed_.clear();
        appendBlock(framed_, BlockType::end, end.data(), end.size());
        std::string error;
        file_.write(framed_.data(), framed_.size(), error);
        // The note stays English in the recording, which is data; the log is read.
        log_.line(
            messages::trf("recording stopped: size limit of %d MB reached at frame %d; the "
                          "plugin keeps running",
                          maxBytes_ >> 20, frames_));
        // Set for a planned stop too: it means that the file is closed and takes no more, not just
        // that a write went wrong.
        failed_ = true;
        recording_.store(false);
        file_.close();
        return false;
    }
    std::string error;
    if (!file_.write(framed_.data(), framed_.size(), error)) {
        fail(messages::trf("cannot write the recording (%s) at frame %d", error, frames_));
        return false;
    }
    // Counted after the write succeeded, so the limit and the final log line go by bytes that were
    // written.
    written_ += framed_.size();
    return true;
}

void Writer::fail(const std::string& why) {
    log_.line(messages::trf("%s; recording stopped, the plugin keeps running", why));
    failed_ = true;
    recording_.store(false);
    file_.close();
}

namespace {

// Text into a fixed buffer, as the way after a crash allocates nothing.
struct Note {
    // Not terminated by a zero: `size` gives the length, and text past 160 characters is cut off.
    char text[160]{};
    std::size_t size = 0;
    void add(std::string_view s) {
        for (const char c : s)
            if (size < sizeof text) text[size++] = c;
    }
    void number(std::uint32_t v, int base) {
        // Digits come out lowest first and are added from the back: 139 is stored as 9, 3, 1 and
        // read as 139. The do loop gives 0 its one digit, and 12 places hold any 32-bit number in
        // base 10 or 16.
        char digits[12];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[v % static_cast<std::uint32_t>(base)];
            v /= static_cast<std::uint32_t>(base);
        } while (v != 0 && n < 12);
        while (n > 0) add(std::string_view(&digits[--n], 1));
    }
    std::string_view view() const { return {text, size}; }
};

}  // namespace

void Writer::finishCrashed() {
    if (!failed_) {
        // Goes to the encoder directly and not through gap(), which would also build a log line
        // and so allocate.
        if (finalFrames_ || finalCalls_) {
            encoder_.gap(block_, finalFrames_, finalCalls_);
            closeBlock();
        }
        // "the plugin crashed (signal 11) in Elapse"
        Note note;
        note.add("the plugin crashed (");
        if (crash_.code > 0xffff) {
            note.add("exception 0x");
            note.number(crash_.code, 16);
        } else {
            note.add("signal ");
            note.number(crash_.code, 10);
        }
        note.add(") ");
        if (crash_.call < kExportCount) {
            note.add("in ");
            note.add(callName(static_cast<CallId>(crash_.call)));
        } else {
            note.add("outside any call");
        }
        end_.clear();
        appendEndPayload(end_, EndReason::crashed, frames_, calls_, note.view(), crash_);
        const bool written = writeBlock(BlockType::end, end_);
        // Closed before the log line is tried, so that the file is complete even if the line
        // blocks.
        file_.close();
        // The line allocates: should the crashed thread hold the heap's lock,
        // the crash goes on when the handler stops waiting, the end written.
        if (written) log_.line(endedLine(crashedWhy(crash_), frames_, calls_, written_, ""));
    }
    // Outside the test for failed_, so whoever waits on ended_ is let go even when there was
    // nothing left to write.
    ended_.open();
}

void Writer::finish() {
    // Comes before the test for failed_, because finishCrashed also has to open ended_ when the
    // file had failed earlier.
    if (reason_ == EndReason::crashed) return finishCrashed();
    if (failed_) return;
    // Drops that no gap record in the ring told of. They get a block of their own before the end
    // block.
    if (finalFrames_ || finalCalls_) {
        gap(finalFrames_, finalCalls_);
        closeBlock();
    }
    const char* why = reason_ == EndReason::disposed ? "Dispose" : "unloaded without Dispose";
    const std::vector<std::uint8_t> end = endPayload(reason_, frames_, calls_, why);
    // Later than the host waited: the host went on without it.
    const std::uint64_t lateMs = (os::monotonicUs() - stopUs_) / 1000;
    // Whole milliseconds, rounded down: 1999 us counts as 1 and is not mentioned, 2000 us is.
    const std::string late =
        lateMs >= 2 ? messages::trf(", written %d ms after the host went on", lateMs) : "";
    // writeBlock has added the end block to written_ by the time the line is built, so the logged
    // bytes include it.
    if (writeBlock(BlockType::end, end))
        log_.line(endedLine(reason_ == EndReason::disposed
                                ? std::string(why)
                                : messages::tr("unloaded without Dispose"),
                            frames_, calls_, written_, late));
    file_.close();
}

}  // namespace rec
