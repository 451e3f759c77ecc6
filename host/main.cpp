// atshost: a command-line host for door plugins of the sixteen-export
// interface. It replays scenarios, checks conformance and lints settings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "host/commands.h"
#include "host/load/process.h"
#include "host/options.h"

namespace {

// Output that never reached its file is a failure whatever the command found:
// a timeline lost to a full disk must not pass for a run that went well.
int finished(const std::string& command, int status) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int why = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return status;
    std::cerr << "atshost" << (command.empty() ? "" : " " + command)
              << ": cannot write the standard output"
              << (why != 0 ? " (" + std::string(std::strerror(why)) + ")" : std::string()) << "\n";
    return status > 2 ? status : 2;
}

int dispatch(const std::string& command, const host::Args& args) {
    try {
        if (command == "run") return host::runCommand(args);
        if (command == "validate") return host::validateCommand(args);
        if (command == "lint") return host::lintCommand(args);
        if (command == "replay") return host::replayCommand(args);
        if (command == "dump") return host::dumpCommand(args);
        if (command == "convert") return host::convertCommand(args);
    } catch (const host::UsageError& e) {
        std::cerr << "atshost " << command << ": " << e.what() << "\n";
        if (const host::CommandEntry* entry = host::commandEntry(command))
            std::cerr << host::usage(*entry, false);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "atshost " << command << ": " << e.what() << "\n";
        return 2;
    }
    std::cerr << "atshost: unknown command \"" << command << "\"\n\n" << host::overallUsage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // In UTF-8 from the wide command line, so paths outside the ANSI code
    // page arrive whole; output is UTF-8 too.
    host::Args args = host::process::arguments(argc, argv);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << host::overallUsage();
        return finished({}, args.empty() ? 2 : 0);
    }
    const std::string command = args[0];
    args.erase(args.begin());
    return finished(command, dispatch(command, args));
}
