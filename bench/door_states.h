// The door states a frame is measured in, and how to bring the controller
// into each one through the exported functions, as a host would.
#pragma once

#include <cstdint>

enum class DoorState { shutAtRest, releasedTrialsRunning, closing, moving };

inline constexpr std::int32_t kFrameStep = 16;  // ms, about 60 frames a second

// Frames between re-entries of the state: keeps the clock far from wrapping
// and the state from drifting, at a cost spread thinly over the frames.
inline constexpr std::int64_t kFramesPerEntry = std::int64_t{1} << 20;

// From load-time state into `state`; returns the time of the last frame run.
std::int32_t enterState(DoorState state);

// The speed the train keeps in `state`, km/h.
float speedIn(DoorState state);

// Whether the controller is (still) in `state`.
bool inState(DoorState state);

const char* nameOf(DoorState state);
