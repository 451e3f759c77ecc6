// atshost convert RECORDING -o FILE.scn [--expect]
#include <cstdint>
#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/options.h"
#include "host/replay/open_recording.h"
#include "host/replay/scenario_writer.h"
#include "os/utf8_path.h"

namespace host {
int handlers::convert(const ParsedArgs& parsed) {
    const std::vector<std::string>& positional = parsed.positional;
    const std::string output = parsed.value("-o");
    if (output.empty()) throw UsageError("needs -o FILE.scn");
    ConvertOptions options;
    options.expect = parsed.has("--expect");
    const std::unique_ptr<rec::RecordingFile> file =
        openRecording("convert", os::pathFromUtf8(positional[0]));
    if (!file) return 2;
    const rec::Recording* r = &file->recording();
    options.source = os::utf8Of(os::pathFromUtf8(positional[0]).filename());
    std::ofstream out(os::pathFromUtf8(output), std::ios::binary);
    const std::size_t frames = writeScenario(out, *file, options);
    out.close();
    if (!out) {
        std::cerr << "atshost convert: cannot write " << output << "\n";
        return 2;
    }
    std::cerr << "scenario of " << frames << (frames == 1 ? " frame" : " frames") << " written to "
              << output << "\n";
    // Dropped frames are not in the scenario: it is not the whole drive.
    std::uint64_t dropped = 0;
    for (const rec::Gap& g : r->gaps) dropped += g.frames;
    if (!r->gaps.empty()) {
        std::cerr
            << "the recording has " << r->gaps.size() << (r->gaps.size() == 1 ? " gap" : " gaps")
            << " (" << dropped << (dropped == 1 ? " frame" : " frames")
            << " dropped while the recorder's writer stalled, the first before frame "
            << r->gaps.front().beforeFrame
            << "): the scenario jumps over each, with a comment, and is not the whole drive\n";
    }
    return isWhole(*r) && r->gaps.empty() ? 0 : kNotWholeStatus;
}

}  // namespace host
