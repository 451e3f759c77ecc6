#include "host/replay/open_recording.h"

#include <iostream>

namespace host {

std::optional<rec::Recording> openRecording(const std::string& command,
                                            const std::filesystem::path& file) {
    rec::ReadResult r = rec::readRecordingFile(file);
    const std::string where = "atshost " + command + ": " + file.string() + ": ";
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
