// Writing a recording: the preamble, framed blocks, the header, and the
// events, each frame encoded against the one before.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "recording/codec_state.h"
#include "recording/format.h"

namespace rec {

// One slot and its value; lists of them come panel slots first, then sound
// slots, each in ascending order.
struct SlotValue {
    std::uint16_t slot;
    std::uint8_t sound;  // 0 panel, 1 sound
    std::int32_t value;
};

struct FrameInput {
    VehicleState state;
    Handles handles;
    const SlotValue* hostWrites;  // slots the host changed since the last recorded frame
    std::size_t hostWriteCount;
    const SlotValue* changes;  // slots the plugin changed in this call
    std::size_t changeCount;
};

std::vector<std::uint8_t> preamble();
// Appends a block: length, type, payload, CRC.
void appendBlock(std::vector<std::uint8_t>& out, BlockType type, const std::uint8_t* payload,
                 std::size_t size);
std::vector<std::uint8_t> headerPayload(const Header& header);
std::vector<std::uint8_t> endPayload(EndReason reason, std::uint64_t frames, std::uint64_t calls,
                                     std::string_view note, const Crash& crash = {});
// The same appended to `out`: within its capacity, nothing is allocated.
void appendEndPayload(std::vector<std::uint8_t>& out, EndReason reason, std::uint64_t frames,
                      std::uint64_t calls, std::string_view note, const Crash& crash = {});

class Encoder {
public:
    Encoder(int panelSlots, int soundSlots) : s_(panelSlots, soundSlots) {}
    // `args` holds eventWords(e) values (GetPluginVersion: its result).
    void call(std::vector<std::uint8_t>& out, CallId e, const std::int32_t* args);
    void frame(std::vector<std::uint8_t>& out, const FrameInput& f);
    void gap(std::vector<std::uint8_t>& out, std::uint64_t frames, std::uint64_t calls);

private:
    void slotList(std::vector<std::uint8_t>& out, const SlotValue* list, std::size_t n);
    CodecState s_;
};

}  // namespace rec
