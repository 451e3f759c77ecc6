#include "host/replay/open_recording.h"

#include <iostream>

#include "os/input_file.h"

namespace host {

std::optional<rec::Recording> openRecording(const std::string& command,
                                            const std::filesystem::path& file) {
    const std::string where = "atshost " + command + ": " + file.string() + ": ";
    const os::InputFile in = os::readInputFile(file, "recording", os::kRecordingInputLimit);
    if (!in.bytes) {
        std::cerr << "atshost " << command << ": " << in.error << "\n";
        return std::nullopt;
    }
    rec::ReadResult r = rec::readRecording(reinterpret_cast<const std::uint8_t*>(in.bytes->data()),
                                           in.bytes->size());
    if (!r.recording) {
        std::cerr << where << r.error.text() << "\n";
        return std::nullopt;
    }
    for (const rec::Problem& w : r.recording->warnings)
        std::cerr << where << "warning: " << w.text() << "\n";
    if (r.recording->tail)
        std::cerr << where << r.recording->tail->text() << "; using the "
                  << r.recording->frames.size() << " frames before it\n";
    else if (!r.recording->end)
        std::cerr << where
                  << "the recording ends without its end block (the host was stopped, or its "
                     "last blocks were never written); using its "
                  << r.recording->frames.size() << " frames\n";
    return std::move(r.recording);
}

}  // namespace host
