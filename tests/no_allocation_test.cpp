// The frame path must not allocate: every heap allocation in this program is
// counted while frames run through every door state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "controller_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using NoAllocation = ControllerTest;

TEST_F(NoAllocation, FramesKeysAndBeaconsThroughEveryDoorState) {
    settings().ReOpen = "A1";
    startRun(0);
    beacon(86, 3);
    beacon(87, -400);
    beacon(88, 300);
    const long probe = allocations.load();
    ::operator delete(::operator new(4));  // the counter sees this program's allocations
    ASSERT_EQ(allocations.load() - probe, 1);
    const long before = allocations.load();
    std::int32_t t = 0;
    auto run = [&](std::int32_t ms, float speed) {
        for (const std::int32_t end = t + ms; t < end; t += 16) frame(t, speed);
    };
    for (int stop = 0; stop < 20; ++stop) {
        run(3000, 0.0f);  // shut at rest
        KeyDown(stop % 2 ? 7 : 9);
        run(30000, 0.0f);  // released, trials running
        DoorClose();
        KeyDown(8);
        run(1000, 0.0f);  // closing
        KeyDown(1);       // re-open
        run(2000, 0.0f);
        KeyUp(1);
        run(6000, 0.0f);  // closing again, then shut
        DoorOpen();
        run(10000, 60.0f);  // moving
        KeyDown(10);
        KeyUp(10);
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(t, 1000000);
}
