#include "host/replay/open_recording.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/report/trace.h"
#include "os/input_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"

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

std::unique_ptr<rec::RecordingFile> openRecording(const std::string& command,
                                                  const std::filesystem::path& file) {
    const std::string where = "atshost " + command + ": " + file.string() + ": ";
    std::string problem = os::unreadableInput(file, messages::NC_("file kind", "recording"),
                                              os::kRecordingInputLimit);
    if (problem.empty() && !std::ifstream(file, std::ios::binary))
        problem = os::utf8Of(file) + ": cannot read the recording";
    if (!problem.empty()) {
        std::cerr << "atshost " << command << ": " << problem << "\n";
        return nullptr;
    }
    auto r = std::make_unique<rec::RecordingFile>(file);
    if (!r->result().recording) {
        std::cerr << where << r->result().error.text() << "\n";
        return nullptr;
    }
    const rec::Recording& g = r->recording();
    for (const rec::Problem& w : g.warnings) std::cerr << where << "warning: " << w.text() << "\n";
    if (g.tail)
        std::cerr << where << g.tail->text() << "; using the " << r->totals().frames
                  << " frames before it\n";
    else if (!g.end)
        std::cerr << where
                  << "the recording ends without its end block (the host was stopped, or its "
                     "last blocks were never written); using its "
                  << r->totals().frames << " frames\n";
    return r;
}

}  // namespace host
