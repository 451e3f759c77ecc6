// What the encoder and the decoder both remember between events: the last
// frame's inputs and results and the slot values as the host's arrays held
// them, so that each frame is written as its difference from the one before.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "abi/records.h"

namespace rec {

// The VehicleState's words other than speed and time, in file order: its
// hostOnly0, then its hostOnly1.
using HostWords = std::array<std::uint32_t, 8>;
static_assert(sizeof(VehicleState::hostOnly0) + sizeof(VehicleState::hostOnly1) ==
                  sizeof(HostWords),
              "every word of VehicleState but speed and time is a host word");

inline HostWords hostWordsOf(const VehicleState& v) {
    HostWords w{};
    std::memcpy(w.data(), v.hostOnly0, sizeof v.hostOnly0);
    std::memcpy(w.data() + std::size(v.hostOnly0), v.hostOnly1, sizeof v.hostOnly1);
    return w;
}

inline void setHostWords(VehicleState& v, const HostWords& w) {
    std::memcpy(v.hostOnly0, w.data(), sizeof v.hostOnly0);
    std::memcpy(v.hostOnly1, w.data() + std::size(v.hostOnly0), sizeof v.hostOnly1);
}

struct CodecState {
    CodecState(int panelSlots, int soundSlots)
        : panelSlots(panelSlots),
          soundSlots(soundSlots),
          slots(static_cast<std::size_t>(2 * (panelSlots > soundSlots ? panelSlots : soundSlots)),
                0) {}
    int panelSlots;
    int soundSlots;
    std::int32_t time = 0;
    std::int32_t step = 0;
    std::uint32_t speedBits = 0;
    HostWords hostWords{};
    std::array<std::int32_t, 4> handles{};
    std::vector<std::int32_t> slots;  // by slot key (abi: panel even, sound odd)
};

}  // namespace rec
