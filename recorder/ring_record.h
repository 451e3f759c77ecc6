// What the host's thread puts into the ring for the writer: raw, fixed
// layouts that cost one copy each. The writer encodes them for the file.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "recording/encoder.h"

namespace rec {

enum class RecordKind : std::uint32_t {
    // Below kExportCount: a call of that export (Elapse excepted).
    frame = kExportCount,
    gap = kExportCount + 1,
};

struct RecordHead {
    std::uint32_t size;  // the whole record, head included
    std::uint32_t kind;  // an export index or a RecordKind
};

struct CallRecord {
    RecordHead head;
    std::int32_t args[kMaxEventWords];
};

// Followed by hostCount + changeCount SlotValues.
struct FrameRecord {
    RecordHead head;
    VehicleState state;
    Handles handles;
    std::uint16_t hostCount;
    std::uint16_t changeCount;
};

// The largest frame record: every slot changed by the host and by the plugin.
constexpr std::size_t maxFrameRecordSize(int panelSlots, int soundSlots) {
    return sizeof(FrameRecord) +
           2 * static_cast<std::size_t>(panelSlots + soundSlots) * sizeof(SlotValue);
}

struct GapRecord {
    RecordHead head;
    std::uint64_t frames;
    std::uint64_t calls;
};

}  // namespace rec
