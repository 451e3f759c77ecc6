#include "host/replay/open_recording.h"

#include <iostream>

namespace host {

std::optional<rec::Recording> openRecording(const std::string& command,
                                            const std::filesystem::path& file) {
    rec::ReadResult r = rec::readRecordingFile(file);
    if (!r.recording) {
        std::cerr << "atshost " << command << ": " << file.string() << ": " << r.error.text()
                  << "\n";
        return std::nullopt;
    }
    if (r.recording->tail)
        std::cerr << "atshost " << command << ": " << file.string() << ": "
                  << r.recording->tail->text() << "; using the " << r.recording->frames.size()
                  << " frames before it\n";
    else if (!r.recording->end)
        std::cerr << "atshost " << command << ": " << file.string()
                  << ": the recording ends without its end block (the host was stopped); using its "
                  << r.recording->frames.size() << " frames\n";
    return std::move(r.recording);
}

}  // namespace host
