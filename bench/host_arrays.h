// The host's panel and sound arrays for the frame benchmarks, placed away from
// the plugin's record: a store to one address and a load from another with
// the same offset in a 4 KiB page look alike to the processor for a moment
// (4 KiB aliasing), which slowed the floor from 12 to 22 ns at one stack
// placement in 64. Here every byte of each array sits at page offsets the
// record does not use, in every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct HostArrays {
    std::int32_t* panel;
    std::int32_t* sound;
};

// The arrays (of the least sizes the interface promises, zeroed), placed once
// against the record.
HostArrays hostArrays();

// Where they and the record lie, as page offsets: for the bench's report.
std::string hostArraysPlacement();
