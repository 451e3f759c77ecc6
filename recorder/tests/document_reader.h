// A reader of recordings written from docs/recording.md alone, sharing no
// code with recording/: the tests decode files with both and compare
// every field, so that the document and the format cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace doc {

// Decodes a recording held in memory into plain structs, by its own rules for the bytes. read()
// checks the fixed opening bytes, then walks the blocks, each a length, a type, a payload and a
// checksum. The first block must be the header, whose slot counts bound the slot lists in later
// events payloads. In is the cursor that takes values from a payload, and State carries the
// running values that deltas build on from frame to frame and block to block. Damage after the
// header ends the walk but keeps what earlier blocks gave, while a bad header yields nothing.
struct File {
    std::string name;
    int place = 0;
    bool present = false;
    std::string bytes;
};

struct Call {
    int tag = 0;
    std::vector<std::int32_t> args;
    // The number of frames decoded before the call, and so the index of the frame that follows it,
    // if there is one.
    std::size_t framesBefore = 0;
};

struct Frame {
    std::array<std::uint32_t, 10> words{};  // the VehicleState, word by word
    std::array<std::int32_t, 4> handles{};  // brake, power, reverser, constant speed
    std::vector<std::pair<int, std::int32_t>> hostWrites, changes;  // (slot * 2 + array, value)
};

struct Gap {
    std::size_t beforeFrame = 0;
    std::uint64_t frames = 0, calls = 0;
};

// When damagedAt is set, calls, frames and gaps hold what the blocks before that offset gave. The
// end fields count only if ended is true, since a refused end block may already have filled some
// of them.
struct Recording {
    int version = 0, reserved = 0;
    std::string proxyVersion, architecture, pluginName;
    std::uint64_t pluginSize = 0, pluginHash = 0, start = 0;
    int panelSlots = 0, soundSlots = 0;
    std::vector<File> files;
    std::vector<Call> calls;
    std::vector<Frame> frames;
    std::vector<Gap> gaps;
    bool ended = false;
    int endReason = 0;
    std::uint64_t endFrames = 0, endCalls = 0;
    std::string endNote;
    int crashCall = 255;  // with end reason 3
    std::int32_t crashTime = 0;
    std::uint32_t crashCode = 0;
    std::optional<std::size_t> damagedAt;  // the offset of the first block not used
};

// Nothing when the preamble or the header is unusable.
std::optional<Recording> read(const std::vector<std::uint8_t>& file);

// --- The document's rules, in the document's order -------------------------

namespace detail {

// A cursor that never passes n. A failed read sets bad, which stays set, so callers can take
// several values in a row and test once; until they do, the values mean nothing.
struct In {
    const std::uint8_t* p;
    std::size_t n, i = 0;
    bool bad = false;
    // Little-endian: bytes 0x34 0x12 give 0x1234. On too few bytes the cursor stays where it is.
    std::uint64_t fixed(int bytes) {
        if (n - i < static_cast<std::size_t>(bytes)) return bad = true, 0;
        std::uint64_t v = 0;
        for (int k = 0; k < bytes; ++k) v |= std::uint64_t{p[i + k]} << (8 * k);
        i += static_cast<std::size_t>(bytes);
        return v;
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 0x96 0x01 gives 22
    // + (1 << 7) = 150. A tenth byte that still asks for more is an error.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int k = 0; k < 10; ++k) {
            if (i >= n) return bad = true, 0;
            const std::uint8_t b = p[i++];
            v |= std::uint64_t{b & 0x7fu} << (7 * k);
            if (!(b & 0x80)) return v;
        }
        return bad = true, 0;
    }
    std::uint32_t varint32() {
        const std::uint64_t v = varint();
        if (v > 0xffffffffu) bad = true;
        return static_cast<std::uint32_t>(v);
    }
    std::int32_t signedVarint() {
        // Zigzag: the lowest bit holds the sign, so 0, 1, 2, 3 decode to 0, -1, 1, -2. For 3, u >>
        // 1 is 1, and flipping all its bits gives -2.
        const std::uint32_t u = varint32();
        return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1u)));
    }
    std::string text(std::size_t most) {
        const std::uint64_t len = varint();
        // The length is compared with the bytes left before anything is allocated, so a damaged
        // length cannot ask for more than the block holds.
        if (bad || len > most || len > n - i) return bad = true, std::string();
        std::string s(reinterpret_cast<const char*>(p + i), static_cast<std::size_t>(len));
        i += static_cast<std::size_t>(len);
        return s;
    }
};

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        // The usual reflected CRC-32, one bit at a time and without a table; the ASCII digits 1 to
        // 9 give 0xcbf43926.
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline std::int32_t add(std::int32_t a, std::int32_t b) {
    // Added as unsigned because signed overflow is undefined, and times do wrap: 2147483647 plus 1
    // must give -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The state between frames: all zero at the start of the file.
struct State {
    std::int32_t time = 0, step = 0;
    std::uint32_t speed = 0;
    std::array<std::uint32_t, 8> host{};
    std::array<std::int32_t, 4> handles{};
    std::map<int, std::int32_t> slots;  // by slot * 2 + array
};

inline bool slotList(In& in, State& s, int panelSlots, int soundSlots,
                     std::vector<std::pair<int, std::int32_t>>& out) {
    const std::uint64_t count = in.varint();
    if (in.bad || count < 1 || count > static_cast<std::uint64_t>(panelSlots + soundSlots))
        return false;
    // Each array counts from its own last slot. Starting at -1 makes the first entry's distance
    // the slot itself.
    std::int64_t previous[2] = {-1, -1};
    int lastArray = 0;
    for (std::uint64_t e = 0; e < count; ++e) {
        const std::uint64_t key = in.varint();
        const int array = static_cast<int>(key & 1);
        // Panel entries (0) come before sound entries (1); going back to the panel is an error.
        if (array < lastArray) return false;
        lastArray = array;
        // The key holds the slots skipped since the last one. After panel slot 20, key 434 is 20 +
        // 1 + 217 = 238. The added 1 makes slots rise strictly, so none can appear twice in a
        // list.
        const std::uint64_t slot = static_cast<std::uint64_t>(previous[array] + 1) + (key >> 1);
        if (in.bad || slot >= static_cast<std::uint64_t>(array ? soundSlots : panelSlots))
            return false;
        previous[array] = static_cast<std::int64_t>(slot);
        const int id = static_cast<int>(slot) * 2 + array;
        // The value is a difference from the slot's last known value, which is 0 for a slot not
        // met before.
        s.slots[id] = add(s.slots[id], in.signedVarint());
        out.emplace_back(id, s.slots[id]);
    }
    return !in.bad;
}

// One events payload; false (and `r`, `s` untouched) when it does not decode.
inline bool events(const std::uint8_t* p, std::size_t n, Recording& r, State& s) {
    // Work goes on in copies that replace the originals only at the end, so a payload that fails
    // halfway leaves no frames, calls or slot values behind.
    Recording next = r;
    State st = s;
    In in{p, n};
    static constexpr int kArgs[16] = {0, 0, 1, 5, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 4};
    while (in.i < n) {
        const int tag = static_cast<int>(in.fixed(1));
        // Tag 5 is not accepted as a call and falls through to the refusal below, as does any tag
        // outside the three ranges.
        if (tag < 16 && tag != 5) {
            Call c{tag, {}, next.frames.size()};
            for (int k = 0; k < kArgs[tag]; ++k) c.args.push_back(in.signedVarint());
            if (in.bad) return false;
            next.calls.push_back(c);
        } else if (tag == 64) {
            // The braces matter: they fix the order of evaluation, so frames is read before calls.
            Gap g{next.frames.size(), in.varint(), in.varint()};
            if (in.bad) return false;
            next.gaps.push_back(g);
        } else if (tag >= 128 && tag <= 191) {
            const int flags = tag & 0x3f;
            Frame f;
            // The flag means that the step between times changed, not the time. For times 16, 32,
            // 48 the first frame adds 16 to the step and the next two need no bytes for time.
            if (flags & 0x01) st.step = add(st.step, in.signedVarint());
            if (flags & 0x02) st.speed = static_cast<std::uint32_t>(in.fixed(4));
            if (flags & 0x04) {
                const int mask = static_cast<int>(in.fixed(1));
                if (mask == 0) return false;
                // Host words are XORed with their last value, lowest mask bit first; a word whose
                // bit is clear keeps its value.
                for (int b = 0; b < 8; ++b)
                    if (mask & (1 << b)) st.host[b] ^= in.varint32();
            }
            if (flags & 0x08) {
                const int mask = static_cast<int>(in.fixed(1));
                if (mask < 1 || mask > 15) return false;
                for (int b = 0; b < 4; ++b)
                    if (mask & (1 << b)) st.handles[b] = add(st.handles[b], in.signedVarint());
            }
            // Host writes are read before changes though their flag bit is higher. Both update the
            // same slot values: if the host sets a slot from 0 to 5 and the frame leaves it at 1,
            // the differences are 5 and then -4.
            if ((flags & 0x20) && !slotList(in, st, next.panelSlots, next.soundSlots, f.hostWrites))
                return false;
            if ((flags & 0x10) && !slotList(in, st, next.panelSlots, next.soundSlots, f.changes))
                return false;
            if (in.bad) return false;
            st.time = add(st.time, st.step);
            f.words = {st.host[0], st.host[1], st.speed,   static_cast<std::uint32_t>(st.time),
                       st.host[2], st.host[3], st.host[4], st.host[5],
                       st.host[6], st.host[7]};
            f.handles = st.handles;
            next.frames.push_back(f);
        } else {
            return false;
        }
    }
    r = std::move(next);
    s = std::move(st);
    return true;
}

}  // namespace detail

inline std::optional<Recording> read(const std::vector<std::uint8_t>& file) {
    using namespace detail;
    static const std::uint8_t kMagic[8] = {0x41, 0x54, 0x53, 0x52, 0x45, 0x43, 0x0d, 0x0a};
    // The size test comes first, as the comparison and the reads of bytes 8 to 11 rely on it.
    if (file.size() < 12 || !std::equal(kMagic, kMagic + 8, file.begin())) return std::nullopt;
    Recording r;
    r.version = file[8] | file[9] << 8;
    r.reserved = file[10] | file[11] << 8;
    if (r.version != 1) return std::nullopt;
    State state;
    bool header = false;
    for (std::size_t at = 12; at < file.size();) {
        In frame{file.data() + at, file.size() - at};
        const std::uint64_t length = frame.fixed(4);
        // 9 is the 4-byte length, the type byte and the 4-byte checksum around the payload.
        if (frame.bad || length > 16777216u || file.size() - at < 9 + length) {
            r.damagedAt = at;
            break;
        }
        const std::uint8_t* typed = file.data() + at + 4;
        In crc{typed + 1 + length, 4};
        // The checksum covers the type and the payload but not the length. A sound block after the
        // end block counts as damage too.
        if (crc32(typed, static_cast<std::size_t>(length) + 1) != crc.fixed(4) || r.ended) {
            r.damagedAt = at;
            break;
        }
        const int type = typed[0];
        In in{typed + 1, static_cast<std::size_t>(length)};
        if (!header) {
            if (type != 1) return std::nullopt;
            r.proxyVersion = in.text(4096);
            r.architecture = in.text(4096);
            r.pluginName = in.text(4096);
            r.pluginSize = in.fixed(8);
            r.pluginHash = in.fixed(8);
            r.start = in.fixed(8);
            r.panelSlots = static_cast<int>(in.fixed(2));
            r.soundSlots = static_cast<int>(in.fixed(2));
            const std::uint64_t count = in.varint();
            if (count > 64) return std::nullopt;
            // Stops at the first failed read; the check after the loop then refuses the header.
            for (std::uint64_t k = 0; k < count && !in.bad; ++k) {
                File f;
                f.place = static_cast<int>(in.fixed(1));
                f.name = in.text(4096);
                const std::uint64_t present = in.fixed(1);
                if (f.place > 1 || present > 1) return std::nullopt;
                f.present = present == 1;
                if (f.present) f.bytes = in.text(64u << 20);
                r.files.push_back(f);
            }
            // The header must use up its payload exactly, so leftover bytes refuse the file.
            if (in.bad || in.i != in.n || r.panelSlots < 1 || r.panelSlots > 4096 ||
                r.soundSlots < 1 || r.soundSlots > 4096)
                return std::nullopt;
            header = true;
        } else if (type == 1) {
            r.damagedAt = at;
            break;
        } else if (type == 2) {
            if (!events(in.p, in.n, r, state)) {
                r.damagedAt = at;
                break;
            }
        } else if (type == 3) {
            r.endReason = static_cast<int>(in.fixed(1));
            r.endFrames = in.varint();
            r.endCalls = in.varint();
            r.endNote = in.text(4096);
            if (r.endReason == 3) {
                r.crashCall = static_cast<int>(in.fixed(1));
                r.crashTime = in.signedVarint();
                r.crashCode = static_cast<std::uint32_t>(in.fixed(4));
            }
            if (in.bad || r.endReason > 3 || (r.crashCall > 15 && r.crashCall != 255)) {
                r.damagedAt = at;
                break;
            }
            r.ended = true;
        }
        // Blocks of an unknown type with a good checksum also get here and are skipped.
        at += 9 + static_cast<std::size_t>(length);
    }
    // Reached without a header when the file stops after the preamble or its first block is
    // damaged.
    if (!header) return std::nullopt;
    return r;
}

}  // namespace doc
