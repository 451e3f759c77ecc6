#include "recording/reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "recording/bytes.h"
#include "recording/codec_state.h"
#include "recording/crc32.h"

namespace rec {

std::string Problem::text() const {
    return "at byte " + std::to_string(offset) + ": expected " + expected;
}

namespace {

constexpr std::size_t kTextLimit = 4096;
constexpr std::size_t kFileLimit = 64u << 20;

struct BlockView {
    BlockType type;
    const std::uint8_t* payload;
    std::size_t size;
};

// The block at `at`, or a problem naming what was expected there.
std::optional<Problem> block(const std::uint8_t* data, std::size_t size, std::size_t at,
                             BlockView& out) {
    if (size - at < kBlockOverhead)
        return Problem{at, "a block of at least 9 bytes, found " + std::to_string(size - at)};
    ByteIn in(data + at, size - at);
    const std::uint32_t length = in.u32();
    if (length > kMaxBlockPayload)
        return Problem{at, "a block length of at most 16 MiB, found " + std::to_string(length)};
    if (size - at - kBlockOverhead < length)
        return Problem{at, "a block of " + std::to_string(length + kBlockOverhead) +
                               " bytes, found only " + std::to_string(size - at) +
                               " (the file is cut short)"};
    const std::uint8_t* typed = data + at + 4;
    std::uint32_t stored;
    const std::uint8_t* c = typed + 1 + length;
    stored = static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
             static_cast<std::uint32_t>(c[2]) << 16 | static_cast<std::uint32_t>(c[3]) << 24;
    if (crc32(typed, length + 1) != stored)
        return Problem{at, "a block whose checksum matches its bytes (it is damaged)"};
    out = {static_cast<BlockType>(typed[0]), typed + 1, length};
    return std::nullopt;
}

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
    return !in.failed() && in.atEnd();
}

// Decodes one events block into `r`, against `s`. Either the whole block
// is taken or nothing is: on failure `r` and `s` are as they were.
class EventDecoder {
public:
    EventDecoder(Recording& r, CodecState& s) : r_(r), s_(s) {}

    // The offset within the payload where decoding failed, and what was
    // expected there, or nothing.
    std::optional<Problem> decode(const BlockView& b, std::uint64_t blockOffset) {
        const std::size_t events = r_.events.size(), frames = r_.frames.size(),
                          changes = r_.changes.size(), gaps = r_.gaps.size();
        CodecState saved = s_;
        ByteIn in(b.payload, b.size);
        std::optional<Problem> p;
        while (!in.atEnd() && !p) p = event(in, blockOffset);
        if (p) {
            r_.events.resize(events);
            r_.frames.resize(frames);
            r_.changes.resize(changes);
            r_.gaps.resize(gaps);
            s_ = std::move(saved);
        }
        return p;
    }

private:
    std::optional<Problem> event(ByteIn& in, std::uint64_t blockOffset) {
        const std::uint64_t at = blockOffset + 5 + in.position();
        const std::uint8_t tag = in.u8();
        Event e{tag, static_cast<std::uint32_t>(r_.frames.size()), {}, blockOffset};
        if (tag < kExportCount && tag != kTagElapseIndex) {
            const int n = eventWords(static_cast<CallId>(tag));
            for (int i = 0; i < n; ++i) e.args[i] = in.signedVarint();
            if (in.failed())
                return Problem{at, "the arguments of a " +
                                       std::string(callName(static_cast<CallId>(tag))) + " call"};
        } else if (tag == kTagGap) {
            const std::uint64_t frames = in.varint(), calls = in.varint();
            if (in.failed()) return Problem{at, "the counts of a gap"};
            r_.gaps.push_back({static_cast<std::uint32_t>(r_.frames.size()), frames, calls});
        } else if (tag >= kTagFrame && (tag & ~kTagFrame & ~frame_flag::all) == 0) {
            e.tag = kTagElapseIndex;
            if (!frame(in, tag & frame_flag::all)) return Problem{at, "a whole frame"};
        } else {
            return Problem{at, "an event tag (a call 0-15, a gap 64 or a frame 128-191), found " +
                                   std::to_string(tag)};
        }
        r_.events.push_back(e);
        return std::nullopt;
    }

    bool slotList(ByteIn& in, std::uint32_t& first, std::uint32_t& count) {
        const std::uint64_t n = in.varint();
        const std::uint64_t limit = static_cast<std::uint64_t>(s_.panelSlots) + s_.soundSlots;
        if (in.failed() || n == 0 || n > limit) return false;
        first = static_cast<std::uint32_t>(r_.changes.size());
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
            const std::uint64_t slot = static_cast<std::uint64_t>(previous) + 1 + (key >> 1);
            if (in.failed() ||
                slot >= static_cast<std::uint64_t>(sound ? s_.soundSlots : s_.panelSlots))
                return false;
            previous = static_cast<int>(slot);
            std::int32_t& model = s_.slots[slotKey(sound != 0, previous)];
            model = wrapAdd(model, in.signedVarint());
            r_.changes.push_back({slotKey(sound != 0, previous), model});
        }
        return !in.failed();
    }

    bool frame(ByteIn& in, std::uint8_t flags) {
        Frame f{};
        std::uint32_t words[10] = {};
        if (flags & frame_flag::timeStep) s_.step = wrapAdd(s_.step, in.signedVarint());
        s_.time = wrapAdd(s_.time, s_.step);
        if (flags & frame_flag::speed) s_.speedBits = in.u32();
        if (flags & frame_flag::hostWords) {
            const std::uint8_t mask = in.u8();
            if (mask == 0) return false;
            for (std::size_t i = 0; i < kHostWordIndex.size(); ++i)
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
        if (in.failed()) return false;
        for (std::size_t i = 0; i < kHostWordIndex.size(); ++i)
            words[kHostWordIndex[i]] = s_.hostWords[i];
        std::memcpy(&words[2], &s_.speedBits, 4);
        std::memcpy(&words[3], &s_.time, 4);
        std::memcpy(&f.state, words, sizeof words);
        f.handles = {s_.handles[0], s_.handles[1], s_.handles[2], s_.handles[3]};
        r_.frames.push_back(f);
        return true;
    }

    Recording& r_;
    CodecState& s_;
};

}  // namespace

ReadResult readRecording(const std::uint8_t* data, std::size_t size) {
    ReadResult result;
    if (size < kPreambleSize || std::memcmp(data, kMagic.data(), kMagic.size()) != 0) {
        const bool textMangled = size >= 7 && std::memcmp(data, kMagic.data(), 6) == 0;
        result.error = {0, textMangled ? "the recording's signature \"ATSREC\" CR LF (the line end "
                                         "was changed: copy the file as binary)"
                                       : "the recording's signature \"ATSREC\" CR LF (this is not "
                                         "a recording)"};
        if (size < kPreambleSize && size >= 8 && std::memcmp(data, kMagic.data(), 8) == 0)
            result.error = {size, "the format version after the signature (the file is cut short)"};
        return result;
    }
    Recording r;
    r.size = size;
    r.version = static_cast<std::uint16_t>(data[8] | data[9] << 8);
    if (r.version == 0 || r.version > kFormatVersion) {
        result.error = {8, "format version 1 to " + std::to_string(kFormatVersion) + ", found " +
                               std::to_string(r.version) +
                               " (made by a newer recorder: read it with a newer atshost)"};
        return result;
    }
    if (const std::uint16_t reserved = static_cast<std::uint16_t>(data[10] | data[11] << 8))
        r.warnings.push_back({10, "0 in the preamble's reserved field, found " +
                                      std::to_string(reserved) + " (read on as format " +
                                      std::to_string(r.version) + ")"});
    BlockView b{};
    if (auto p = block(data, size, kPreambleSize, b)) {
        result.error = *p;
        result.error.expected = "the header block: " + result.error.expected;
        return result;
    }
    if (b.type != BlockType::header || !readHeader(b, r.header)) {
        result.error = {kPreambleSize, "a well-formed header block"};
        return result;
    }
    std::size_t at = kPreambleSize + kBlockOverhead + b.size;
    CodecState state(r.header.panelSlots, r.header.soundSlots);
    EventDecoder decoder(r, state);
    while (at < size) {
        if (r.end) {
            r.tail = Problem{at, "the end of the file after the end block"};
            break;
        }
        if (auto p = block(data, size, at, b)) {
            r.tail = p;
            break;
        }
        if (b.type == BlockType::events) {
            if (auto p = decoder.decode(b, at)) {
                r.tail = p;
                break;
            }
        } else if (b.type == BlockType::end) {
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
            if (in.failed() || reason > 3 || !call) {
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

}  // namespace rec
