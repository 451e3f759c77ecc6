// The frame update as the export runs it. A frame with nothing to decide is
// inline here, so that `Elapse` is the frame's body itself: no second call,
// and on Windows no handles returned through memory from one function to
// another nor arguments moved between the two conventions. A frame that
// decides calls the whole frame's decisions, in frame_update.cpp.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "abi/records.h"
#include "abi/slots.h"
#include "controller/run_state.h"
#include "settings/settings.h"

#if defined(_MSC_VER)
#define DOORCTL_IN_LINE __forceinline
#else
#define DOORCTL_IN_LINE [[gnu::always_inline]] inline
#endif

namespace frame_detail {

inline constexpr float kMovingAbove = 5.0f;  // km/h

constexpr std::size_t rowOf(const auto& table, int fixed) {
    std::size_t i = 0;
    while (table[i].slot != fixed) ++i;
    return i;
}

inline constexpr std::size_t kBlinkRow = rowOf(slot::kPanel, slot::kHostOpenBlink);

// The fixed slots in runs: adjacent slots whose meanings are adjacent rows
// of the table too, each copied in one piece (with the widest moves the
// processor has) instead of a load and a store per slot.
struct Run {
    int slot;
    std::size_t row;
    std::size_t length;
};

template <const auto& kTable>
inline constexpr std::size_t kRunCount = [] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kTable.size(); ++i)
        n += i == 0 || kTable[i].slot != kTable[i - 1].slot + 1;
    return n;
}();

template <const auto& kTable>
inline constexpr auto kRuns = [] {
    std::array<Run, kRunCount<kTable>> runs{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (i == 0 || kTable[i].slot != kTable[i - 1].slot + 1) runs[n++] = {kTable[i].slot, i, 0};
        ++runs[n - 1].length;
    }
    return runs;
}();

// Each meaning's value at its slot, by the form of the mapping.
template <const auto& kTable, std::size_t... kRun>
DOORCTL_IN_LINE void writeFixed(std::int32_t* array, const auto& values,
                                std::index_sequence<kRun...>) {
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(values)>> == kTable.size());
    ((std::memcpy(array + kRuns<kTable>[kRun].slot, values.data() + kRuns<kTable>[kRun].row,
                  kRuns<kTable>[kRun].length * sizeof(std::int32_t))),
     ...);
}

template <const auto& kTable>
DOORCTL_IN_LINE void writeFixed(std::int32_t* array, const auto& values) {
    writeFixed<kTable>(array, values, std::make_index_sequence<kRuns<kTable>.size()>{});
}

// Unrolled: a slot number's load and a store per meaning.
template <std::size_t... kRow>
DOORCTL_IN_LINE void writeMoved(std::int32_t* array, const auto& slots, const auto& values,
                                std::index_sequence<kRow...>) {
    ((array[slots[kRow]] = values[kRow]), ...);
}

template <typename Slots, typename Values>
DOORCTL_IN_LINE void writeMoved(std::int32_t* array, const Slots& slots, const Values& values) {
    writeMoved(array, slots, values, std::make_index_sequence<std::tuple_size_v<Values>>{});
}

DOORCTL_IN_LINE void writeSomeOff(std::int32_t* array, const auto& stores, std::int8_t again,
                                  const auto& values) {
    if (again < 0) return;
    writeMoved(array, stores, values);
    const auto row = static_cast<std::size_t>(static_cast<std::uint8_t>(again));
    array[stores[row]] = values[row];
}

DOORCTL_IN_LINE void writeValues(const RunState& s, const Settings& cfg, std::int32_t* panel,
                                 std::int32_t* sound) {
    using enum Settings::SlotForm;
    switch (cfg.slotForm) {
        case fixed:
            writeFixed<slot::kPanel>(panel, s.panelValues);
            writeFixed<slot::kSound>(sound, s.soundValues);
            return;
        case moved:
            writeMoved(panel, cfg.slots.panel, s.panelValues);
            writeMoved(sound, cfg.slots.sound, s.soundValues);
            return;
        case movedSomeOff:
            writeSomeOff(panel, cfg.offWrites.panel, cfg.offWrites.panelAgain, s.panelValues);
            writeSomeOff(sound, cfg.offWrites.sound, cfg.offWrites.soundAgain, s.soundValues);
            return;
        case allOff:
            return;
    }
}

// A frame that decides: the whole frame's decisions in their order, every
// value written, the handles returned. Out of line, with the export's own
// arguments and nothing left to do after it, so that the short frame keeps
// next to nothing across the call and saves next to no registers for it.
Handles decidingFrame(const VehicleState& state, std::int32_t* panel, std::int32_t* sound);

}  // namespace frame_detail

// One frame: the handles to return, and every owned slot written.
DOORCTL_IN_LINE Handles frameUpdate(const VehicleState& state, std::int32_t* panel,
                                    std::int32_t* sound) {
    using namespace frame_detail;
    RunState& s = runState;
    const std::int32_t t = state.time;
    const float absSpeed = std::fabs(state.speed);
    const bool movingStays = s.moving ? absSpeed > kMovingAbove : absSpeed <= kMovingAbove;
    if (s.pending || t > s.quietUntil || !movingStays) return decidingFrame(state, panel, sound);
    // Nothing to decide: what the full frame would do here, and no more. A
    // frame that decided came first, so the settings are in use.
    const Settings& cfg = settingsInUse();
    s.lastTime = t;
    s.outHandles.brake = s.brakeNotch;
    s.outHandles.reverser = s.reverserPosition;
    s.speed = absSpeed;
    s.outHandles.power = s.doorsShut || cfg.DIR == 0 ? s.powerNotch : 0;
    if (s.blinking) s.panelValues[kBlinkRow] = (t % 1000) / 500 != 0;
    writeValues(s, cfg, panel, sound);
    return s.outHandles;
}
