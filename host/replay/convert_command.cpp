// atshost convert RECORDING -o FILE.scn [--expect]
#include <cstdint>
#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/options.h"
#include "host/replay/open_recording.h"
#include "host/replay/scenario_writer.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
// Returns 2 when the recording cannot be opened or the scenario cannot be written, kNotWholeStatus
// when the scenario was written from an incomplete recording, and 0 otherwise.
int handlers::convert(const ParsedArgs& parsed) {
    const std::vector<std::string>& positional = parsed.positional;
    const std::string output = parsed.value("-o");
    if (output.empty()) throw UsageError(messages::tr("needs -o FILE.scn"));
    ConvertOptions options;
    options.expect = parsed.has("--expect");
    const std::unique_ptr<rec::RecordingFile> file =
        openRecording("convert", os::pathFromUtf8(positional[0]));
    // openRecording has already printed the reason. The output is opened only after this, so a
    // refused recording leaves an existing scenario file untouched.
    if (!file) return 2;
    const rec::Recording* r = &file->recording();
    options.source = os::utf8Of(os::pathFromUtf8(positional[0]).filename());
    // Binary mode keeps line ends the same on Windows as elsewhere.
    std::ofstream out(os::pathFromUtf8(output), std::ios::binary);
    const std::size_t frames = writeScenario(out, *file, options);
    // Closing flushes the last buffered bytes, so a write that fails only then, as on a full disk,
    // is still seen by the test below.
    out.close();
    if (!out) {
        std::cerr << "atshost convert: " << messages::trf("cannot write %s", output) << "\n";
        return 2;
    }
    const auto count = static_cast<std::int64_t>(frames);
    std::cerr << messages::trnf("scenario of %d frame written to %s",
                                "scenario of %d frames written to %s", count, count, output)
              << "\n";
    // Dropped frames are not in the scenario: it is not the whole drive.
    std::uint64_t dropped = 0;
    // Two gaps of 3 and 5 frames are reported as 8 frames dropped.
    for (const rec::Gap& g : r->gaps) dropped += g.frames;
    if (!r->gaps.empty()) {
        const auto gaps = static_cast<std::int64_t>(r->gaps.size());
        const auto lost = static_cast<std::int64_t>(dropped);
        std::cerr << messages::trnf(
                         "the recording has %d gap (%s dropped while the recorder's writer "
                         "stalled, the first before frame %d): the scenario jumps over each, with "
                         "a comment, and is not the whole drive",
                         "the recording has %d gaps (%s dropped while the recorder's writer "
                         "stalled, the first before frame %d): the scenario jumps over each, with "
                         "a comment, and is not the whole drive",
                         gaps, gaps, messages::trnf("%d frame", "%d frames", lost, lost),
                         static_cast<std::int64_t>(r->gaps.front().beforeFrame))
                  << "\n";
    }
    // A gap alone is enough for the not-whole status, even if the recording has its proper end.
    return isWhole(*r) && r->gaps.empty() ? 0 : kNotWholeStatus;
}

}  // namespace host
