#include "bench/host_arrays.h"

#include <cstdio>

#include "abi/slots.h"
#include "controller/run_state.h"

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kLine = 64;
constexpr std::size_t kPanelBytes = sizeof(std::int32_t) * slot::kMinPanelSize;
constexpr std::size_t kSoundBytes = sizeof(std::int32_t) * slot::kMinSoundSize;

std::size_t pageOffset(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kPage; }
std::size_t roundUp(std::size_t n) { return (n + kLine - 1) / kLine * kLine; }

struct Placed {
    std::size_t stateBegin, stateEnd;  // page offsets of the record, the end past a page's end
    std::size_t panel, sound;          // offsets of the arrays in the buffer's first page on
};

// The arrays right after the record's last byte, modulo the page: together
// they and the record take less than a page, so no offset is used twice.
Placed place() {
    static_assert(sizeof(RunState) + kPanelBytes + kSoundBytes + 3 * kLine < kPage);
    Placed p{};
    p.stateBegin = pageOffset(&runState);
    p.stateEnd = p.stateBegin + sizeof(RunState);
    p.panel = roundUp(p.stateEnd) % kPage;
    p.sound = roundUp(p.panel + kPanelBytes);
    return p;
}

alignas(kPage) std::int32_t buffer[2 * kPage / sizeof(std::int32_t)];

}  // namespace

HostArrays hostArrays() {
    static const Placed p = place();
    auto* base = reinterpret_cast<unsigned char*>(buffer);
    return {reinterpret_cast<std::int32_t*>(base + p.panel),
            reinterpret_cast<std::int32_t*>(base + p.sound)};
}

std::string hostArraysPlacement() {
    const Placed p = place();
    const HostArrays a = hostArrays();
    char text[200];
    std::snprintf(text, sizeof text,
                  "page offsets: the plugin's record 0x%03zx-0x%03zx, panel array 0x%03zx-0x%03zx, "
                  "sound array 0x%03zx-0x%03zx",
                  p.stateBegin, (p.stateEnd - 1) % kPage, pageOffset(a.panel),
                  (pageOffset(a.panel) + kPanelBytes - 1) % kPage, pageOffset(a.sound),
                  (pageOffset(a.sound) + kSoundBytes - 1) % kPage);
    return text;
}
