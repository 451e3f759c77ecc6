/*
 * Runs a subcommand from its table entry: the arguments are parsed, then --help is answered or the
 * handler gives the exit status. dispatch adds the name lookup and turns exceptions into error
 * text and status 2, while the functions generated at the end let them through to their caller.
 */
#include "host/command_line.h"

#include <exception>
#include <iostream>

#include "host/options.h"
#include "host/usage.h"
#include "po/messages.h"

namespace host {

int commandLine(const CommandEntry& command, const Args& args) {
    const ParsedArgs parsed = parseArgs(command, args);
    if (parsed.help) {
        std::cout << usage(command, true);
        return 0;
    }
    return command.handler(parsed);
}

int dispatch(const std::string& command, const Args& args) {
    const CommandEntry* entry = commandEntry(command);
    if (entry == nullptr) {
        std::cerr << messages::trf("atshost: unknown command \"%s\"", command) << "\n\n"
                  << overallUsage();
        return 2;
    }
    // Covers the handler as well as the parse, so a UsageError thrown by either prints the
    // command's usage.
    try {
        return commandLine(*entry, args);
    } catch (const UsageError& e) {
        std::cerr << "atshost " << command << ": " << e.what() << "\n" << usage(*entry, false);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "atshost " << command << ": " << e.what() << "\n";
        return 2;
    }
}

// The command table checks that each name has its entry.
#define ATSHOST_DEFINE_COMMAND_LINE(name) \
    int name##Command(const Args& args) { return commandLine(*commandEntry(#name), args); }
ATSHOST_COMMANDS(ATSHOST_DEFINE_COMMAND_LINE)
#undef ATSHOST_DEFINE_COMMAND_LINE

}  // namespace host
