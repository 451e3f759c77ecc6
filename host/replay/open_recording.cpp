#include "host/replay/open_recording.h"

#include <cstdio>
#include <iostream>

#include "host/report/trace.h"
#include "os/input_file.h"

namespace host {
namespace {

// The signal or exception as the recording's system numbers it: natively a
// Linux signal (a recording is read on any system), on Windows an exception code.
std::string crashCause(std::uint32_t code) {
    if (code > 0xffff) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
        const char* name = code == 0xC0000005u   ? ", access violation"
                           : code == 0xC00000FDu ? ", stack overflow"
                           : code == 0xC0000094u ? ", integer divide by zero"
                           : code == 0xC000001Du ? ", illegal instruction"
                                                 : "";
        return std::string("exception 0x") + hex + name;
    }
    const char* name = code == 11  ? ", SIGSEGV"
                       : code == 7 ? ", SIGBUS"
                       : code == 8 ? ", SIGFPE"
                       : code == 4 ? ", SIGILL"
                       : code == 6 ? ", SIGABRT"
                                   : "";
    return "signal " + std::to_string(code) + name;
}

}  // namespace

std::string crashText(const rec::Recording& r) {
    if (!r.end || r.end->reason != rec::EndReason::crashed) return {};
    const rec::Crash& c = r.end->crash;
    const std::string where = c.call < kExportCount
                                  ? "in " + std::string(callName(static_cast<CallId>(c.call)))
                                  : std::string("outside any call");
    const std::string after = r.end->frames == 0
                                  ? "before any frame"
                                  : "after frame " + std::to_string(r.end->frames - 1);
    return "the plugin crashed (" + crashCause(c.code) + ") " + where + " at " +
           secondsText(c.time) + " s, " + after;
}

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
