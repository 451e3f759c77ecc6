// One driver for both builds of the core: a million frames (or argv[1]) of
// stops, each with a release, a host door report, a close and a departure,
// timed, then as many again untimed with a checksum of every handle and
// documented slot the plugin returned (the checksum inside the timed loop was
// about half the native frame's time). The same checksum natively and under
// Node says the builds agree; the times give the WebAssembly cost as a ratio.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "abi/exports.h"
#include "abi/keys.h"
#include "abi/slots.h"

namespace {

constexpr std::int32_t kStep = 16;
constexpr int kStopFrames = 3000;  // 48 s: run in, stand, release, close, leave

std::uint64_t mix(std::uint64_t h, std::int32_t v) {
    h ^= static_cast<std::uint32_t>(v);
    return h * 1099511628211ULL;
}

float speedAt(int f) {
    if (f < 500) return 40.0F - 0.08F * static_cast<float>(f);  // braking to a stand
    if (f < 2500) return 0.0F;
    return 0.08F * static_cast<float>(f - 2500);  // leaving
}

// The stops from frame `first` on, `onFrame` given each frame's handles.
template <typename OnFrame>
void drive(long first, long frames, std::array<std::int32_t, slot::kArraySize>& panel,
           std::array<std::int32_t, slot::kArraySize>& sound, OnFrame onFrame) {
    for (long i = first; i < first + frames; ++i) {
        const int f = static_cast<int>(i % kStopFrames);
        if (f == 600) KeyDown(keyCodeOf("D"));
        if (f == 601) KeyUp(keyCodeOf("D"));
        if (f == 700) DoorOpen();
        if (f == 900) SetPower(4);
        if (f == 2000) DoorClose();
        if (f == 2050) KeyDown(keyCodeOf("E"));
        if (f == 2051) KeyUp(keyCodeOf("E"));
        if (f == 2999) SetPower(0);
        VehicleState state{};
        state.speed = speedAt(f);
        state.time = static_cast<std::int32_t>((i + 1) * kStep);
        onFrame(Elapse(state, panel.data(), sound.data()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    std::array<std::int32_t, slot::kArraySize> panel{};
    std::array<std::int32_t, slot::kArraySize> sound{};
    SetVehicleSpec(VehicleSpec{});
    Initialize(0);
    BeaconData chance{};
    chance.type = beacon::kOpenChance;
    chance.value = -300;
    SetBeaconData(chance);

    // Timed: the frames alone (a power handle summed, so no call is idle).
    std::int32_t powers = 0;
    const auto start = std::chrono::steady_clock::now();
    drive(0, frames, panel, sound, [&powers](const Handles& h) { powers += h.power != 0; });
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

    // Untimed: the same stops on, with the checksum.
    std::uint64_t sum = 14695981039346656037ULL;
    sum = mix(sum, powers);
    drive(frames, frames, panel, sound, [&](const Handles& h) {
        sum = mix(mix(mix(mix(sum, h.brake), h.power), h.reverser), h.constantSpeed);
        for (const slot::Info& s : slot::kPanel) sum = mix(sum, panel[s.slot]);
        for (const slot::Info& s : slot::kSound) sum = mix(sum, sound[s.slot]);
    });
    std::printf("frames %ld ns_per_frame %.1f checksum %016llx\n", frames,
                ns / static_cast<double>(frames), static_cast<unsigned long long>(sum));
    return 0;
}
