/*
 * Keeps the engine at file scope, so all draws advance one sequence.
 */
#include "controller/draws.h"

namespace {
std::minstd_rand generator;  // default seed
}

std::minstd_rand& drawGenerator() { return generator; }
