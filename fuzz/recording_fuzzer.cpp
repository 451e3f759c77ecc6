// The recording reader on arbitrary bytes: it never crashes, and what it
// returns holds together, so that replay, dump and convert can index it
// without checks of their own. A refusal or a damaged tail names an offset
// inside the input.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "recording/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rec::ReadResult r = rec::readRecording(data, size);
    if (!r.recording) {
        FUZZ_CHECK(r.error.offset <= size);
        FUZZ_CHECK(!r.error.expected.empty());
        return 0;
    }
    const rec::Recording& g = *r.recording;
    if (g.tail) FUZZ_CHECK(g.tail->offset < size);
    const std::uint32_t panel = g.header.panelSlots, sound = g.header.soundSlots;
    std::size_t frames = 0;
    for (const rec::Event& e : g.events) {
        if (e.tag == rec::kTagElapseIndex) {
            FUZZ_CHECK(e.frame == frames);
            ++frames;
        } else {
            FUZZ_CHECK(e.tag < kExportCount || e.tag == rec::kTagGap);
            FUZZ_CHECK(e.frame == frames);
        }
    }
    FUZZ_CHECK(frames == g.frames.size());
    for (const rec::Frame& f : g.frames) {
        FUZZ_CHECK(f.hostFirst + std::size_t{f.hostCount} <= g.changes.size() || f.hostCount == 0);
        FUZZ_CHECK(f.changeFirst + std::size_t{f.changeCount} <= g.changes.size() ||
                   f.changeCount == 0);
    }
    for (const rec::SlotChange& c : g.changes)
        FUZZ_CHECK((c.key & 1) ? (c.key >> 1) < sound : (c.key >> 1) < panel);
    for (const rec::Gap& gap : g.gaps) FUZZ_CHECK(gap.beforeFrame <= g.frames.size());
    return 0;
}
