/*
 * Reads recordings back into events, either all held in memory or streamed from a file one block
 * at a time. Both ways check the preamble, then the header block, then walk the remaining blocks
 * with readBlocks. A fault in the preamble or header is an error without a recording; a later one
 * only ends the reading and is kept as the tail, with the blocks before it intact. EventDecoder
 * rebuilds the values from their differences and hands them to an output class, so one CodecState
 * must pass through the blocks in file order.
 */
#include "recording/reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "recording/bytes.h"
#include "recording/codec_state.h"
#include "recording/crc32.h"

namespace rec {

// `expected` is worded to follow "expected", so each Problem names what should have been there,
// not what went wrong.
std::string Problem::text() const {
    return "at byte " + std::to_string(offset) + ": expected " + expected;
}

namespace {

constexpr std::size_t kTextLimit = 4096;
constexpr std::size_t kFileLimit = 64u << 20;

// A view that owns nothing. From FileBlocks it holds only until the next block() call, which
// reuses the buffer.
struct BlockView {
    BlockType type;
    const std::uint8_t* payload;
    std::size_t size;
};

// The block at `at`, or a problem naming what was expected there.
std::optional<Problem> block(const std::uint8_t* data, std::size_t size, std::size_t at,
                             BlockView& out) {
    // `at` must not be past `size`, or the unsigned difference wraps. Once this test has passed,
    // the subtraction of the overhead further down cannot wrap either.
    if (size - at < kBlockOverhead)
        return Problem{at, "a block of at least 9 bytes, found " + std::to_string(size - at)};
    ByteIn in(data + at, size - at);
    const std::uint32_t length = in.u32();
    // Tested before the length is used in any sum, so `length + kBlockOverhead` stays small.
    if (length > kMaxBlockPayload)
        return Problem{at, "a block length of at most 16 MiB, found " + std::to_string(length)};
    if (size - at - kBlockOverhead < length)
        return Problem{at, "a block of " + std::to_string(length + kBlockOverhead) +
                               " bytes, found only " + std::to_string(size - at) +
                               " (the file is cut short)"};
    // Skips the length, which the checksum does not cover. With a length of 100, the type and
    // payload are 101 bytes and the stored CRC follows them.
    const std::uint8_t* typed = data + at + 4;
    const std::uint8_t* c = typed + 1 + length;
    const std::uint32_t stored =
        static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
        static_cast<std::uint32_t>(c[2]) << 16 | static_cast<std::uint32_t>(c[3]) << 24;
    if (crc32(typed, length + 1) != stored)
        return Problem{at, "a block whose checksum matches its bytes (it is damaged)"};
    // A type byte without an enumerator is passed on as it is; readBlocks decides what to do with
    // it.
    out = {static_cast<BlockType>(typed[0]), typed + 1, length};
    return std::nullopt;
}

// Takes the fields in the order headerPayload writes them. On false, `h` may be partly filled.
bool readHeader(const BlockView& b, Header& h) {
    ByteIn in(b.payload, b.size);
    h.proxyVersion = in.text(kTextLimit);
    h.architecture = in.text(kTextLimit);
    h.pluginName = in.text(kTextLimit);
    h.pluginSize = in.u64();
    h.pluginHash = in.u64();
    h.startUnixMs = static_cast<std::int64_t>(in.u64());
    h.panelSlots = in.u16();
    h.soundSlots = in.u16();
    const std::uint64_t count = in.varint();
    // The slot counts size the codec's table, so their limit holds it to 8192 values. A failed
    // read returns 0, and failed() is asked first so that such zeros are not taken for counts.
    if (in.failed() || count > 64 || h.panelSlots == 0 || h.soundSlots == 0 ||
        h.panelSlots > 4096 || h.soundSlots > 4096)
        return false;
    h.files.clear();
    for (std::uint64_t i = 0; i < count && !in.failed(); ++i) {
        CapturedFile f;
        const std::uint8_t place = in.u8();
        if (place > 1) return false;
        f.place = static_cast<CapturedFile::Place>(place);
        f.name = in.text(kTextLimit);
        const std::uint8_t present = in.u8();
        if (present > 1) return false;
        f.present = present == 1;
        if (f.present) f.bytes = in.text(kFileLimit);
        h.files.push_back(std::move(f));
    }
    // Bytes left over after the last captured file make the header malformed.
    return !in.failed() && in.atEnd();
}

// Decodes one events block against `s`, handing each event to `out`:
// Out::changes() is where slot lists go, Out::frames() counts the frames so
// far, Out::event() takes each event. The caller undoes a block that fails.
template <class Out>
class EventDecoder {
public:
    // Both are references: the state carries over from block to block, and the caller restores it
    // and `out` after a failure.
    EventDecoder(Out& out, CodecState& s) : out_(out), s_(s) {}

    // The offset within the payload where decoding failed, and what was
    // expected there, or nothing.
    std::optional<Problem> decode(const BlockView& b, std::uint64_t blockOffset) {
        // An empty payload is valid and gives no events. Decoding stops at the first problem,
        // since every later event would depend on the one that could not be read.
        ByteIn in(b.payload, b.size);
        std::optional<Problem> p;
        while (!in.atEnd() && !p) p = event(in, blockOffset);
        return p;
    }

private:
    std::optional<Problem> event(ByteIn& in, std::uint64_t blockOffset) {
        // An offset in the whole file: four length bytes and one type byte come before the
        // payload. For a block at 100, payload position 7 is byte 112.
        const std::uint64_t at = blockOffset + 5 + in.position();
        const std::uint8_t tag = in.u8();
        // The frame count before this event. For a frame that is its own index, which
        // HeldRecording::forEach uses to find it.
        Event e{tag, static_cast<std::uint32_t>(out_.frames()), {}, blockOffset};
        out_.beginEvent();
        // A bare tag 5 is not accepted as a call; it falls through to the unknown tag below.
        if (tag < kExportCount && tag != kTagElapseIndex) {
            const int n = eventWords(static_cast<CallId>(tag));
            for (int i = 0; i < n; ++i) e.args[i] = in.signedVarint();
            if (in.failed())
                return Problem{at, "the arguments of a " +
                                       std::string(callName(static_cast<CallId>(tag))) + " call"};
            out_.event(e, nullptr, nullptr);
        } else if (tag == kTagGap) {
            const std::uint64_t frames = in.varint(), calls = in.varint();
            if (in.failed()) return Problem{at, "the counts of a gap"};
            const Gap g{static_cast<std::uint32_t>(out_.frames()), frames, calls};
            // Bit 0x40 must be clear beside 0x80, which leaves 128 to 191; the low six bits are
            // the frame flags.
            out_.event(e, nullptr, &g);
        } else if (tag >= kTagFrame && (tag & ~kTagFrame & ~frame_flag::all) == 0) {
            // Consumers see the call's number, not the flags, so frames compare like any other
            // call tag.
            e.tag = kTagElapseIndex;
            Frame f{};
            if (!frame(in, tag & frame_flag::all, f)) return Problem{at, "a whole frame"};
            out_.event(e, &f, nullptr);
        } else {
            return Problem{at, "an event tag (a call 0-15, a gap 64 or a frame 128-191), found " +
                                   std::to_string(tag)};
        }
        return std::nullopt;
    }

    // Appends to the output's list and returns the range there. HeldOut never clears the list, so
    // `first` indexes the whole recording; the other outputs clear it before each event, so there
    // it counts within the event.
    bool slotList(ByteIn& in, std::uint32_t& first, std::uint32_t& count) {
        std::vector<SlotChange>& changes = out_.changes();
        const std::uint64_t n = in.varint();
        const std::uint64_t limit = static_cast<std::uint64_t>(s_.panelSlots) + s_.soundSlots;
        // The encoder writes no list when there is nothing in it, and a slot can occur only once,
        // so the count lies between 1 and both arrays' sizes together.
        if (in.failed() || n == 0 || n > limit) return false;
        first = static_cast<std::uint32_t>(changes.size());
        count = static_cast<std::uint32_t>(n);
        int previous = -1;
        int array = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t key = in.varint();
            const int sound = static_cast<int>(key & 1);
            if (sound < array) return false;  // panel slots come first
            if (sound != array) {
                array = sound;
                previous = -1;
            }
            // The stored gap cannot be negative, so slots ascend strictly. The first entry starts
            // from -1, where the addition wraps to 0: keys 6 and 0 give slots 3 and 4.
            const std::uint64_t slot = static_cast<std::uint64_t>(previous) + 1 + (key >> 1);
            // Must come before the table is indexed, as the slot comes straight from the file.
            if (in.failed() ||
                slot >= static_cast<std::uint64_t>(sound ? s_.soundSlots : s_.panelSlots))
                return false;
            previous = static_cast<int>(slot);
            std::int32_t& model = s_.slots[slotKey(sound != 0, previous)];
            model = wrapAdd(model, in.signedVarint());
            changes.push_back({slotKey(sound != 0, previous), model});
        }
        return !in.failed();
    }

    // Reads the fields in the order Encoder::frame writes them, updating the model on the way. On
    // false the model is left half changed.
    bool frame(ByteIn& in, std::uint8_t flags, Frame& f) {
        if (flags & frame_flag::timeStep) s_.step = wrapAdd(s_.step, in.signedVarint());
        // Without the flag the last step is applied again: time 1016 with step 16 goes on to 1032.
        s_.time = wrapAdd(s_.time, s_.step);
        if (flags & frame_flag::speed) s_.speedBits = in.u32();
        if (flags & frame_flag::hostWords) {
            const std::uint8_t mask = in.u8();
            // The flag is set only when some word differs, so an empty mask is damage. The
            // handles' mask also has just four valid bits.
            if (mask == 0) return false;
            for (std::size_t i = 0; i < s_.hostWords.size(); ++i)
                if (mask & (1u << i)) s_.hostWords[i] ^= in.varint32();
        }
        if (flags & frame_flag::handles) {
            const std::uint8_t mask = in.u8();
            if (mask == 0 || mask > 15) return false;
            for (int i = 0; i < 4; ++i)
                if (mask & (1u << i)) s_.handles[i] = wrapAdd(s_.handles[i], in.signedVarint());
        }
        if ((flags & frame_flag::hostWrites) && !slotList(in, f.hostFirst, f.hostCount))
            return false;
        if ((flags & frame_flag::changes) && !slotList(in, f.changeFirst, f.changeCount))
            return false;
        // One test covers all the reads above, which gave zeros once the bytes ran out.
        if (in.failed()) return false;
        // A counting pass still has to advance the model, as later frames build on it, but can
        // skip making the record.
        if constexpr (!Out::kFrames) return true;
        f.state = {};
        setHostWords(f.state, s_.hostWords);
        std::memcpy(&f.state.speed, &s_.speedBits, sizeof f.state.speed);
        f.state.time = s_.time;
        f.handles = {s_.handles[0], s_.handles[1], s_.handles[2], s_.handles[3]};
        return true;
    }

    Out& out_;
    CodecState& s_;
};

// Every event kept in the recording.
class HeldOut {
public:
    static constexpr bool kFrames = true;
    explicit HeldOut(Recording& r) : r_(r) {}
    std::vector<SlotChange>& changes() { return r_.changes; }
    std::size_t frames() const { return r_.frames.size(); }
    // Nothing is cleared here, as the frames' ranges point into the full list of changes.
    void beginEvent() {}
    void event(const Event& e, const Frame* f, const Gap* g) {
        if (f) r_.frames.push_back(*f);
        if (g) r_.gaps.push_back(*g);
        r_.events.push_back(e);
    }
    // A block that fails is taken whole or not at all.
    struct Mark {
        std::size_t events, frames, changes, gaps;
    };
    Mark mark() const {
        return {r_.events.size(), r_.frames.size(), r_.changes.size(), r_.gaps.size()};
    }
    void undo(const Mark& m) {
        r_.events.resize(m.events);
        r_.frames.resize(m.frames);
        // Also drops the slots of a frame that failed halfway, which were appended before the
        // frame itself.
        r_.changes.resize(m.changes);
        r_.gaps.resize(m.gaps);
    }

private:
    Recording& r_;
};

// Only what Totals says, and the gaps.
class CountingOut {
public:
    static constexpr bool kFrames = false;  // the frame's record is not built
    CountingOut(Recording& r, Totals& t) : r_(r), t_(t) {}
    std::vector<SlotChange>& changes() { return scratch_; }
    std::size_t frames() const { return static_cast<std::size_t>(t_.frames); }
    void beginEvent() { scratch_.clear(); }
    void event(const Event& e, const Frame*, const Gap* g) {
        if (g) r_.gaps.push_back(*g);
        t_.add(e);
    }
    // The totals are copied whole, because fields such as the last tag cannot be wound back from a
    // count.
    struct Mark {
        Totals totals;
        std::size_t gaps = 0;
    };
    Mark mark() const { return {t_, r_.gaps.size()}; }
    void undo(const Mark& m) {
        t_ = m.totals;
        r_.gaps.resize(m.gaps);
    }

private:
    Recording& r_;
    Totals& t_;
    std::vector<SlotChange> scratch_;
};

// Each event handed on as it is decoded.
class StepOut {
public:
    static constexpr bool kFrames = true;
    explicit StepOut(const StepFunction& f) : f_(f) {}
    std::vector<SlotChange>& changes() { return scratch_; }
    std::size_t frames() const { return frames_; }
    void beginEvent() { scratch_.clear(); }
    void event(const Event& e, const Frame* f, const Gap* g) {
        if (f) ++frames_;
        // The slot pointer is good only during the call, as the next event reuses the list. Once
        // the function returns false it is not called again, though the rest of the block is still
        // decoded.
        if (!stopped_) stopped_ = !f_(Step{e, f, scratch_.data(), g});
    }
    bool stopped() const { return stopped_; }

private:
    const StepFunction& f_;
    std::vector<SlotChange> scratch_;
    std::size_t frames_ = 0;
    bool stopped_ = false;
};

// The preamble's checks: `data` holds the first min(size, 12) bytes.
std::optional<Problem> preamble(const std::uint8_t* data, std::size_t size, Recording& r) {
    // The size is tested first, so memcmp never reads beyond a short buffer.
    if (size < kPreambleSize || std::memcmp(data, kMagic.data(), kMagic.size()) != 0) {
        const bool textMangled = size >= 7 && std::memcmp(data, kMagic.data(), 6) == 0;
        Problem p{0, textMangled ? "the recording's signature \"ATSREC\" CR LF (the line end "
                                   "was changed: copy the file as binary)"
                                 : "the recording's signature \"ATSREC\" CR LF (this is not "
                                   "a recording)"};
        // A file of 8 to 11 bytes with a whole signature also matches the six letters above, so
        // its problem is replaced here: it is short, not mangled.
        if (size < kPreambleSize && size >= 8 && std::memcmp(data, kMagic.data(), 8) == 0)
            p = {size, "the format version after the signature (the file is cut short)"};
        return p;
    }
    r.size = size;
    r.version = static_cast<std::uint16_t>(data[8] | data[9] << 8);
    // Version 0 was never valid, and a newer one may hold meanings this code does not know, so
    // neither is read any further.
    if (r.version == 0 || r.version > kFormatVersion) {
        return Problem{8, "format version 1 to " + std::to_string(kFormatVersion) + ", found " +
                              std::to_string(r.version) +
                              " (made by a newer recorder: read it with a newer atshost)"};
    }
    if (const std::uint16_t reserved = static_cast<std::uint16_t>(data[10] | data[11] << 8))
        r.warnings.push_back({10, "0 in the preamble's reserved field, found " +
                                      std::to_string(reserved) + " (read on as format " +
                                      std::to_string(r.version) + ")"});
    return std::nullopt;
}

// `b` is taken by reference, so a call to block() in the same argument list has filled it before
// this body runs. It is looked at only when framing found no problem.
std::optional<Problem> header(const std::optional<Problem>& framing, const BlockView& b,
                              Recording& r) {
    if (framing) {
        Problem p = *framing;
        p.expected = "the header block: " + p.expected;
        return p;
    }
    if (b.type != BlockType::header || !readHeader(b, r.header))
        return Problem{kPreambleSize, "a well-formed header block"};
    return std::nullopt;
}

// The fields follow appendEndPayload. Without a crash, the call keeps its default kNoCall and
// passes the check below.
std::optional<End> endBlock(const BlockView& b) {
    ByteIn in(b.payload, b.size);
    End e;
    const std::uint8_t reason = in.u8();
    e.reason = static_cast<EndReason>(reason);
    e.frames = in.varint();
    e.calls = in.varint();
    e.note = in.text(kTextLimit);
    if (reason == static_cast<std::uint8_t>(EndReason::crashed)) {
        e.crash.call = in.u8();
        e.crash.time = in.signedVarint();
        e.crash.code = in.u32();
    }
    const bool call = e.crash.call < kExportCount || e.crash.call == kNoCall;
    if (in.failed() || reason > 3 || !call) return std::nullopt;
    return e;
}

// The blocks after the header, from `at`, up to the first problem or the
// end of the file; returns where reading stopped.
template <class Blocks, class Out>
std::size_t readBlocks(Blocks& blocks, std::size_t at, std::size_t size, Recording& r, Out& out) {
    // Starts from zeros, as the encoder does, and lasts for all blocks.
    CodecState state(r.header.panelSlots, r.header.soundSlots);
    EventDecoder<Out> decoder(out, state);
    BlockView b{};
    while (at < size) {
        // The end is noticed on the next round, so bytes after it are reported as the tail while
        // the end itself is kept.
        if (r.end) {
            r.tail = Problem{at, "the end of the file after the end block"};
            break;
        }
        if (auto p = blocks.block(at, b)) {
            r.tail = p;
            break;
        }
        if (b.type == BlockType::events) {
            // Decoding changes the output and the state as it goes, so both are saved before the
            // block is tried.
            const auto mark = out.mark();
            const CodecState saved = state;
            if (auto p = decoder.decode(b, at)) {
                out.undo(mark);
                state = saved;
                r.tail = p;
                break;
            }
        } else if (b.type == BlockType::end) {
            std::optional<End> e = endBlock(b);
            if (!e) {
                r.tail = Problem{at, "a well-formed end block"};
                break;
            }
            r.end = std::move(e);
        } else if (b.type == BlockType::header) {
            r.tail = Problem{at, "an events or end block, found a second header"};
            break;
        }
        // Other types are from a later revision of this version: skipped.
        at += kBlockOverhead + b.size;
    }
    // After a problem this is the start of the block that failed, so everything before it has been
    // read whole.
    return at;
}

// Views point straight into the caller's bytes, without a copy.
struct MemoryBlocks {
    const std::uint8_t* data;
    std::size_t size;
    std::optional<Problem> block(std::size_t at, BlockView& out) const {
        return rec::block(data, size, at, out);
    }
};

// Blocks read from a file one at a time into one buffer.
class FileBlocks {
public:
    // The size is fixed here, so bytes appended to the file later are not looked at.
    FileBlocks(const std::filesystem::path& file, std::size_t size)
        : in_(file, std::ios::binary), size_(size) {}
    bool opened() const { return static_cast<bool>(in_); }

    std::optional<Problem> block(std::size_t at, BlockView& out) {
        const std::size_t available = size_ - at;
        // First only the nine bytes that the smallest block has, enough to learn the length.
        std::size_t want = std::min(available, kBlockOverhead);
        if (!read(at, want)) return Problem{at, "a block that can be read (the file changed)"};
        if (want >= 4) {
            const std::uint32_t length = static_cast<std::uint32_t>(buffer_[0]) |
                                         static_cast<std::uint32_t>(buffer_[1]) << 8 |
                                         static_cast<std::uint32_t>(buffer_[2]) << 16 |
                                         static_cast<std::uint32_t>(buffer_[3]) << 24;
            // A length over the limit is not read in; rec::block below reports it from these nine
            // bytes. This keeps the buffer within 16 MiB and nine bytes.
            if (length <= kMaxBlockPayload && want == kBlockOverhead) {
                // A block cut short is read as far as it goes: with length 100 and 50 bytes
                // available, 50 are read and rec::block names the shortage.
                const std::size_t whole = std::min<std::size_t>(available, length + kBlockOverhead);
                if (whole > want && !more(want, whole - want))
                    return Problem{at, "a block that can be read (the file changed)"};
                want = whole;
            }
        }
        std::optional<Problem> p = rec::block(buffer_.data(), want, 0, out);
        // The buffer starts at this block, so the problem's offset is moved to its place in the
        // file.
        if (p) p->offset += at;
        return p;
    }

private:
    bool read(std::size_t at, std::size_t n) {
        buffer_.resize(n);
        // Blocks read in sequence need no seek. Before one, clear() drops the failure that a short
        // read leaves on the stream, as seekg would do nothing with it set.
        if (at != position_) {
            in_.clear();
            in_.seekg(static_cast<std::streamoff>(at));
        }
        in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(n));
        position_ = at + static_cast<std::size_t>(in_.gcount());
        return static_cast<std::size_t>(in_.gcount()) == n;
    }
    // Continues where read() stopped and keeps the first `have` bytes. Growing may move the
    // buffer, so no view may be held across this call.
    bool more(std::size_t have, std::size_t n) {
        buffer_.resize(have + n);
        in_.read(reinterpret_cast<char*>(buffer_.data() + have), static_cast<std::streamsize>(n));
        position_ += static_cast<std::size_t>(in_.gcount());
        return static_cast<std::size_t>(in_.gcount()) == n;
    }

    std::ifstream in_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

ReadResult readRecording(const std::uint8_t* data, std::size_t size) {
    ReadResult result;
    Recording r;
    if (auto p = preamble(data, size, r)) {
        result.error = *p;
        return result;
    }
    BlockView b{};
    const MemoryBlocks blocks{data, size};
    if (auto p = header(blocks.block(kPreambleSize, b), b, r)) {
        result.error = *p;
        return result;
    }
    HeldOut out(r);
    // The first block after the header: a header payload of 200 bytes puts it at 12 + 9 + 200 =
    // 221.
    readBlocks(blocks, kPreambleSize + kBlockOverhead + b.size, size, r, out);
    // Moved only now, since `out` refers to `r` while the blocks are read.
    result.recording = std::move(r);
    return result;
}

ReadResult readRecordingFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReadResult r;
        r.error = {0, "a readable file (cannot open it)"};
        return r;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return readRecording(bytes.data(), bytes.size());
}

// A gap counts as an event but as neither a frame nor a call.
void Totals::add(const Event& e) {
    ++events;
    if (e.tag == kTagElapseIndex)
        ++frames;
    else if (e.tag != kTagGap)
        ++calls;
    load = load || e.tag == static_cast<std::uint8_t>(CallId::Load);
    dispose = dispose || e.tag == static_cast<std::uint8_t>(CallId::Dispose);
    lastTag = e.tag;
    // Counts the events up to the last one that is not Dispose. Load, a frame and Dispose give 2,
    // while a Dispose followed by another call is counted in.
    if (e.tag != static_cast<std::uint8_t>(CallId::Dispose)) beforeClosingDispose = events;
}

HeldRecording::HeldRecording(const Recording& r) : r_(r) {
    for (const Event& e : r.events) totals_.add(e);
}

void HeldRecording::forEach(const StepFunction& f) const {
    // A gap event carries no index of its own, so gaps are paired by order: HeldOut stores one for
    // each gap event.
    std::size_t gap = 0;
    for (const Event& e : r_.events) {
        const Frame* frame = e.tag == kTagElapseIndex ? &r_.frames[e.frame] : nullptr;
        const Gap* g = e.tag == kTagGap && gap < r_.gaps.size() ? &r_.gaps[gap++] : nullptr;
        // The whole list is passed, as the frame's ranges index it from its start. A false answer
        // ends the walk.
        if (!f(Step{e, frame, r_.changes.data(), g})) return;
    }
}

// Reads the file once to check and count it, keeping no events. The absolute path lets forEach
// open the same file after the current directory has changed; the name as given serves for
// messages.
RecordingFile::RecordingFile(const std::filesystem::path& file)
    : name_(file.string()), file_(std::filesystem::absolute(file)) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    FileBlocks blocks(file_, ec ? 0 : static_cast<std::size_t>(size));
    if (ec || !blocks.opened()) {
        result_.error = {0, "a readable file (cannot open it)"};
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::uint8_t first[kPreambleSize] = {};
    // A file shorter than the preamble is read as far as it goes, and preamble() is given the true
    // size to judge it by.
    const std::size_t have = std::min<std::size_t>(static_cast<std::size_t>(size), kPreambleSize);
    in.read(reinterpret_cast<char*>(first), static_cast<std::streamsize>(have));
    Recording r;
    if (auto p = preamble(first, static_cast<std::size_t>(size), r)) {
        result_.error = *p;
        return;
    }
    BlockView b{};
    if (auto p = header(blocks.block(kPreambleSize, b), b, r)) {
        result_.error = *p;
        return;
    }
    CountingOut out(r, totals_);
    eventsEnd_ = readBlocks(blocks, kPreambleSize + kBlockOverhead + b.size,
                            static_cast<std::size_t>(size), r, out);
    result_.recording = std::move(r);
}

// Needs a file that was opened without an error. Each call opens the file anew and decodes from
// the first block, so it can be repeated.
void RecordingFile::forEach(const StepFunction& f) const {
    const Recording& r = *result_.recording;
    // Stops where the constructor stopped, so a damaged tail is not met again. Any problem before
    // that point means the file has changed since, hence the exceptions.
    FileBlocks blocks(file_, static_cast<std::size_t>(eventsEnd_));
    const auto changed = [&] {
        return std::runtime_error(name_ +
                                  ": changed while being read; read the recording again "
                                  "once nothing writes it");
    };
    BlockView b{};
    if (!blocks.opened() || blocks.block(kPreambleSize, b)) throw changed();
    StepOut out(f);
    CodecState state(r.header.panelSlots, r.header.soundSlots);
    EventDecoder<StepOut> decoder(out, state);
    // stopped() is asked between blocks, so no further block is read once the function has
    // returned false.
    for (std::size_t at = kPreambleSize + kBlockOverhead + b.size;
         at < eventsEnd_ && !out.stopped(); at += kBlockOverhead + b.size) {
        if (blocks.block(at, b)) throw changed();
        if (b.type == BlockType::events && decoder.decode(b, at)) throw changed();
    }
}

}  // namespace rec
