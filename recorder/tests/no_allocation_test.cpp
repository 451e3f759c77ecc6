// The proxy's side of the host's thread allocates nothing per call once the
// recording has started: every heap allocation made on this thread is
// counted while a stop's worth of calls and frames goes through the proxy to
// the real plugin. The writer thread's own allocations are not counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "abi/slots.h"
#include "host/load/temp_folder.h"
#include "recorder/proxy.h"

namespace {
thread_local long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ProxyNoAllocation, CallsAndFramesAfterTheFirst) {
    const host::TempFolder folder("atsrec-test-no-allocation");
    const std::filesystem::path& dir = folder.path();
    std::ofstream(dir / "atsrec.ini") << "Plugin=" << DOORCTL_PLUGIN_FILE << "\n";
    rec::Proxy proxy(dir);
    std::int32_t panel[slot::kArraySize] = {}, sound[slot::kArraySize] = {};
    VehicleState vs{};
    proxy.load();  // loads the plugin, opens the recording, starts the writer
    ASSERT_TRUE(proxy.recording());
    const long probe = allocations;
    ::operator delete(::operator new(4));  // the counter sees this thread's allocations
    ASSERT_EQ(allocations - probe, 1);

    const long before = allocations;
    proxy.call<CallId::SetVehicleSpec>(VehicleSpec{});
    proxy.call<CallId::Initialize>(0);
    proxy.call<CallId::DoorClose>();
    BeaconData b{};
    b.type = 87;
    b.value = -250;
    proxy.call<CallId::SetBeaconData>(b);
    auto run = [&](int frames, float speed) {
        for (int i = 0; i < frames; ++i) {
            vs.time += 16;
            vs.speed = speed;
            proxy.elapse(vs, panel, sound);
        }
    };
    for (int stop = 0; stop < 5; ++stop) {
        run(60, 0);
        proxy.call<CallId::KeyDown>(7);  // release left
        proxy.call<CallId::KeyUp>(7);
        run(600, 0);
        proxy.call<CallId::KeyDown>(8);  // close
        proxy.call<CallId::KeyUp>(8);
        run(600, 0);
        proxy.call<CallId::SetPower>(4);
        run(300, 30);
        proxy.call<CallId::SetPower>(0);
        proxy.getPluginVersion();
    }
    EXPECT_EQ(allocations - before, 0);
    proxy.dispose();
}

}  // namespace
