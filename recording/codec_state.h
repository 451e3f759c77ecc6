// What the encoder and the decoder both remember between events: the last
// frame's inputs and results and the slot values as the host's arrays held
// them, so that each frame is written as its difference from the one before.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "abi/records.h"

namespace rec {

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
    std::array<std::uint32_t, 8> hostWords{};  // VehicleState words 0, 1 and 4..9
    std::array<std::int32_t, 4> handles{};
    std::vector<std::int32_t> slots;  // by slot key (abi: panel even, sound odd)
};

// The VehicleState's words other than speed and time, in file order.
inline constexpr std::array<int, 8> kHostWordIndex = {0, 1, 4, 5, 6, 7, 8, 9};

}  // namespace rec
