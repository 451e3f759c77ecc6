/*
 * Turns a recording into bytes: the preamble, framed blocks, and the payloads that go into them.
 * The Encoder appends events to a buffer of the caller's and keeps a model of the last values
 * written, against which the next event is differenced. Events must therefore be decoded in the
 * order they were encoded, from the first.
 */
#include "recording/encoder.h"

#include <cstring>

#include "recording/bytes.h"
#include "recording/crc32.h"

namespace rec {

std::vector<std::uint8_t> preamble() {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    ByteOut o(out);
    o.u16(kFormatVersion);
    o.u16(0);
    return out;
}

// Adds nine bytes to the payload: one of 100 bytes takes 109. `payload` must not point into `out`,
// which may reallocate while it grows.
void appendBlock(std::vector<std::uint8_t>& out, BlockType type, const std::uint8_t* payload,
                 std::size_t size) {
    ByteOut o(out);
    o.u32(static_cast<std::uint32_t>(size));
    // An index, not a pointer, since the appends below can move the buffer. The CRC starts here
    // and so leaves out the length.
    const std::size_t typeAt = out.size();
    o.u8(static_cast<std::uint8_t>(type));
    o.raw(payload, size);
    o.u32(crc32(out.data() + typeAt, size + 1));
}

std::vector<std::uint8_t> headerPayload(const Header& h) {
    std::vector<std::uint8_t> out;
    ByteOut o(out);
    o.text(h.proxyVersion);
    o.text(h.architecture);
    o.text(h.pluginName);
    o.u64(h.pluginSize);
    o.u64(h.pluginHash);
    o.u64(static_cast<std::uint64_t>(h.startUnixMs));
    o.u16(h.panelSlots);
    o.u16(h.soundSlots);
    o.varint(h.files.size());
    for (const CapturedFile& f : h.files) {
        o.u8(static_cast<std::uint8_t>(f.place));
        o.text(f.name);
        o.u8(f.present ? 1 : 0);
        if (f.present) o.text(f.bytes);
    }
    return out;
}

std::vector<std::uint8_t> endPayload(EndReason reason, std::uint64_t frames, std::uint64_t calls,
                                     std::string_view note, const Crash& crash) {
    std::vector<std::uint8_t> out;
    appendEndPayload(out, reason, frames, calls, note, crash);
    return out;
}

// The crash fields come last and only for a crash, so a reader must look at the reason before it
// expects them.
void appendEndPayload(std::vector<std::uint8_t>& out, EndReason reason, std::uint64_t frames,
                      std::uint64_t calls, std::string_view note, const Crash& crash) {
    ByteOut o(out);
    o.u8(static_cast<std::uint8_t>(reason));
    o.varint(frames);
    o.varint(calls);
    o.text(note);
    if (reason != EndReason::crashed) return;
    o.u8(crash.call);
    o.signedVarint(crash.time);
    o.u32(crash.code);
}

void Encoder::call(std::vector<std::uint8_t>& out, CallId e, const std::int32_t* args) {
    ByteOut o(out);
    o.u8(static_cast<std::uint8_t>(e));
    for (int i = 0; i < eventWords(e); ++i) o.signedVarint(args[i]);
}

// Leaves the model alone: the next frame is still differenced against the last one encoded, not
// against a dropped one.
void Encoder::gap(std::vector<std::uint8_t>& out, std::uint64_t frames, std::uint64_t calls) {
    ByteOut o(out);
    o.u8(kTagGap);
    o.varint(frames);
    o.varint(calls);
}

// Slots must ascend strictly within each array, as the skipped slots between neighbours are what
// is stored. Panel slots 3, 4 and 10, then sound slot 2, give the keys 6, 0, 10 and 5.
void Encoder::slotList(std::vector<std::uint8_t>& out, const SlotValue* list, std::size_t n) {
    ByteOut o(out);
    o.varint(n);
    int previous = -1;
    int array = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const SlotValue& v = list[i];
        if (v.sound != array) {
            array = v.sound;
            previous = -1;
        }
        o.varint((static_cast<std::uint64_t>(v.slot - previous - 1) << 1) | v.sound);
        previous = v.slot;
        std::int32_t& model = s_.slots[slotKey(v.sound != 0, v.slot)];
        o.signedVarint(wrapSub(v.value, model));
        model = v.value;
    }
}

// Writes only what differs from the model. Times 1000, 1016 and 1032 give steps 1000, 16 and 16:
// the first frame stores 1000, the second -984, and the third no time at all.
void Encoder::frame(std::vector<std::uint8_t>& out, const FrameInput& f) {
    const HostWords host = hostWordsOf(f.state);
    const std::int32_t time = f.state.time;
    const std::int32_t step = wrapSub(time, s_.time);
    // memcpy, not std::bit_cast: the web build's library has none.
    std::uint32_t speedBits = 0;
    std::memcpy(&speedBits, &f.state.speed, sizeof speedBits);
    std::uint8_t hostMask = 0;
    for (std::size_t i = 0; i < host.size(); ++i)
        if (host[i] != s_.hostWords[i]) hostMask |= 1u << i;
    const std::int32_t handles[4] = {f.handles.brake, f.handles.power, f.handles.reverser,
                                     f.handles.constantSpeed};
    std::uint8_t handleMask = 0;
    for (int i = 0; i < 4; ++i)
        if (handles[i] != s_.handles[i]) handleMask |= 1u << i;

    std::uint8_t flags = 0;
    if (step != s_.step) flags |= frame_flag::timeStep;
    // Compared as bits, so equal numbers with different bits still count as a change.
    if (speedBits != s_.speedBits) flags |= frame_flag::speed;
    if (hostMask) flags |= frame_flag::hostWords;
    if (handleMask) flags |= frame_flag::handles;
    if (f.changeCount) flags |= frame_flag::changes;
    if (f.hostWriteCount) flags |= frame_flag::hostWrites;

    ByteOut o(out);
    o.u8(kTagFrame | flags);
    if (flags & frame_flag::timeStep) o.signedVarint(wrapSub(step, s_.step));
    if (flags & frame_flag::speed) o.u32(speedBits);
    if (hostMask) {
        o.u8(hostMask);
        for (std::size_t i = 0; i < host.size(); ++i) {
            if (!(hostMask & (1u << i))) continue;
            // XOR undoes itself, so the reader applies the same operation; words that differ only
            // in low bits take few bytes.
            o.varint(host[i] ^ s_.hostWords[i]);
            s_.hostWords[i] = host[i];
        }
    }
    if (handleMask) {
        o.u8(handleMask);
        for (int i = 0; i < 4; ++i) {
            if (!(handleMask & (1u << i))) continue;
            o.signedVarint(wrapSub(handles[i], s_.handles[i]));
            s_.handles[i] = handles[i];
        }
    }
    // Host writes go first because both lists pass through one slot model. If a slot holds 5, the
    // host sets 7 and the plugin 9, each list stores 2.
    if (f.hostWriteCount) slotList(out, f.hostWrites, f.hostWriteCount);
    if (f.changeCount) slotList(out, f.changes, f.changeCount);
    s_.time = time;
    s_.step = step;
    s_.speedBits = speedBits;
}

}  // namespace rec
