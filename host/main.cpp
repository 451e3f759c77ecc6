// atshost: a command-line host for door plugins of the sixteen-export
// interface. It replays scenarios, checks conformance and lints settings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/command_line.h"
#include "host/load/process.h"
#include "host/usage.h"
#include "os/console.h"
#include "os/ui_language.h"
#include "po/messages.h"

namespace {

// Output that never reached its file is a failure whatever the command found:
// a timeline lost to a full disk must not pass for a run that went well.
int finished(const std::string& command, int status) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int why = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return status;
    std::cerr << "atshost" << (command.empty() ? "" : " " + command) << ": "
              << (why != 0 ? messages::trf("cannot write the standard output (%s)",
                                           std::string(std::strerror(why)))
                           : messages::tr("cannot write the standard output"))
              << "\n";
    return status > 2 ? status : 2;
}

}  // namespace

int main(int argc, char** argv) {
    messages::useLanguage(
        messages::languageOf(messages::processEnvironment(), os::userInterfaceLanguage()));
    // In UTF-8 from the wide command line, so paths outside the ANSI code
    // page arrive whole; output is UTF-8 too, and a Windows console gets it
    // as characters.
    os::useWideConsole();
    host::Args args = host::process::arguments(argc, argv);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << host::overallUsage();
        return finished({}, args.empty() ? 2 : 0);
    }
    const std::string command = args[0];
    args.erase(args.begin());
    return finished(command, host::dispatch(command, args));
}
