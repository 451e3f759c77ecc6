// The least work a frame update can do, as a yardstick for the real one.
#pragma once

#include <cstdint>

#include "abi/exports.h"

// A frame function: Elapse's type, as abi/exports.h declares it.
using FrameFunction = decltype(&::Elapse);

extern "C" {

// Declared with Elapse's type, so its definition must match it. It keeps the
// two fields a frame reads, writes the slot table's panel and sound slots
// from values it already holds and returns handles it already holds: no
// decisions, only the unavoidable loads and stores.
decltype(::Elapse) frameFloor;
}
