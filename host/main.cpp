// atshost: a command-line host for door plugins of the sixteen-export
// interface. It replays scenarios, checks conformance and lints settings.
#include <cstdio>
#include <exception>
#include <iostream>

#include "host/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: atshost COMMAND ...\n"
    "\n"
    "  run PLUGIN SCENARIO [--format table|csv|jsonl] [--svg FILE] [--keep]\n"
    "      replay a scenario against the plugin and print its timeline\n"
    "  validate PLUGIN [--list] [--seed N] [--frames N] [--include PATTERN] [--exclude PATTERN]\n"
    "                  [--json] [--in-process] [--timeout SECONDS]\n"
    "      run the conformance checks, each in its own child process\n"
    "  lint INI\n"
    "      check a settings file as the plugin reads it\n"
    "\n"
    "Exit status: 0 success, 1 a failed expectation, check or lint error, 2 bad input.\n";

}  // namespace

int main(int argc, char** argv) {
    host::Args args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "run") return host::runCommand(args);
        if (command == "validate") return host::validateCommand(args);
        if (command == "lint") return host::lintCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "atshost " << command << ": " << e.what() << "\n";
        return 2;
    }
    std::cerr << "atshost: unknown command \"" << command << "\"\n\n" << kUsage;
    return 2;
}
