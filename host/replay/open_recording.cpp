/*
 * Opens a recording for a subcommand and puts into words how a recorded crash happened.
 * openRecording prints each problem to stderr itself and returns null only when nothing usable can
 * be read, so a caller needs only to test the pointer and choose its exit status. A recording that
 * was cut short is still returned, with a note of how many frames it has. crashText works on a
 * recording already read and uses crashCause for the signal or exception.
 */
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
    // Signal numbers are small and the exception codes below are far above this limit, so the size
    // alone tells which kind it is.
    if (code > 0xffff) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
        // N_ only marks the words for translation; tr looks them up below. A code without a name
        // is printed as its number alone.
        const char* name = code == 0xC0000005u   ? messages::N_("access violation")
                           : code == 0xC00000FDu ? messages::N_("stack overflow")
                           : code == 0xC0000094u ? messages::N_("integer divide by zero")
                           : code == 0xC000001Du ? messages::N_("illegal instruction")
                                                 : nullptr;
        return messages::trf("exception 0x%s", hex) +
               (name ? ", " + messages::tr(name) : std::string());
    }
    // The numbers are written out instead of taken from the SIG macros, whose values belong to the
    // system reading the file: SIGBUS is 7 on most Linux systems but 10 on macOS. Code 11 gives
    // "signal 11, SIGSEGV".
    const char* name = code == 11  ? ", SIGSEGV"
                       : code == 7 ? ", SIGBUS"
                       : code == 8 ? ", SIGFPE"
                       : code == 4 ? ", SIGILL"
                       : code == 6 ? ", SIGABRT"
                                   : "";
    return messages::trf("signal %d", code) + name;
}

}  // namespace

std::string crashText(const rec::Recording& r) {
    // An empty text means that no crash was recorded, which includes a recording without an end
    // block.
    if (!r.end || r.end->reason != rec::EndReason::crashed) return {};
    const rec::Crash& c = r.end->crash;
    const std::string cause = crashCause(c.code);
    const std::string time = secondsText(c.time);
    // A number at or above kExportCount names no export and means that the crash came outside any
    // call. It must be tested before callName is asked.
    const bool inCall = c.call < kExportCount;
    const std::string call = inCall ? std::string(callName(static_cast<CallId>(c.call))) : "";
    if (r.end->frames == 0) {
        return inCall ? messages::trf("the plugin crashed (%s) in %s at %s s, before any frame",
                                      cause, call, time)
                      : messages::trf(
                            "the plugin crashed (%s) outside any call at %s s, before "
                            "any frame",
                            cause, time);
    }
    // Frames are numbered from 0, so after 5 frames the last is frame 4. The branch above has
    // dealt with 0, where the subtraction would wrap round.
    const std::uint64_t frame = r.end->frames - 1;
    return inCall
               ? messages::trf("the plugin crashed (%s) in %s at %s s, after frame %d", cause, call,
                               time, frame)
               : messages::trf("the plugin crashed (%s) outside any call at %s s, after frame %d",
                               cause, time, frame);
}

std::unique_ptr<rec::RecordingFile> openRecording(const std::string& command,
                                                  const std::filesystem::path& file) {
    const std::string where = "atshost " + command + ": " + file.string() + ": ";
    std::string problem = os::unreadableInput(file, messages::NC_("file kind", "recording"),
                                              os::kRecordingInputLimit);
    // Tries a real open, because a file can pass the first check and still refuse to be read.
    if (problem.empty() && !std::ifstream(file, std::ios::binary))
        problem = os::utf8Of(file) + ": " + messages::tr("cannot read the recording");
    if (!problem.empty()) {
        std::cerr << "atshost " << command << ": " << problem << "\n";
        return nullptr;
    }
    auto r = std::make_unique<rec::RecordingFile>(file);
    // The file could be read but not understood as a recording; the result then holds an error in
    // its place.
    if (!r->result().recording) {
        std::cerr << where << r->result().error.text() << "\n";
        return nullptr;
    }
    const rec::Recording& g = r->recording();
    // Warnings do not stop the work; each gets a line of its own.
    for (const rec::Problem& w : g.warnings)
        std::cerr << where << messages::trc("severity", "warning") << ": " << w.text() << "\n";
    // At most one of these two notes is printed: a damaged tail already explains why the end block
    // is not there.
    if (g.tail)
        std::cerr << where
                  << messages::trf("%s; using the %d frames before it", g.tail->text(),
                                   r->totals().frames)
                  << "\n";
    else if (!g.end)
        std::cerr << where
                  << messages::trf(
                         "the recording ends without its end block (the host was "
                         "stopped, or its last blocks were never written); using its "
                         "%d frames",
                         r->totals().frames)
                  << "\n";
    // The caller now owns the file object, and references obtained from recording() are good only
    // while it lives.
    return r;
}

}  // namespace host
