/*
 * Builds the help texts as strings and prints nothing itself. Both public functions get a
 * command's line from synopsis, which walks the command's options once and fills two results: the
 * returned usage line and, through its second argument, the indented option lines. A caller that
 * does not want the option lines still has to pass a string for them.
 */
#include "host/usage.h"

#include "host/options.h"
#include "po/messages.h"

namespace host {
namespace {

// "run PLUGIN SCENARIO [--format table|csv|jsonl] ...", and one line for each
// option in `details`.
std::string synopsis(const CommandEntry& c, std::string& details) {
    std::string line = std::string(c.name) + " " + std::string(c.positional);
    for (std::string_view name : optionsOf(c)) {
        const OptionEntry* o = optionEntry(name);
        if (o == nullptr || o->hidden) continue;
        const std::string text =
            std::string(o->name) + (o->value.empty() ? "" : " " + std::string(o->value));
        line += " [" + text + "]";
        // "--format table|csv|jsonl" is 24 characters and gets two spaces, so the help starts at
        // the same column for every text under 26; a text of 26 or more gets a single space.
        details += "  " + text + std::string(text.size() < 26 ? 26 - text.size() : 1, ' ') +
                   messages::tr(o->help) + "\n";
    }
    return line;
}

}  // namespace

std::string usage(const CommandEntry& c, bool detailed) {
    std::string details;
    std::string line = messages::trf("usage: atshost %s", synopsis(c, details)) + "\n";
    if (!detailed) return line;
    return line + "  " + messages::tr(c.summary) + "\n" + (details.empty() ? "" : "\n" + details);
}

std::string overallUsage() {
    std::string out = messages::tr("usage: atshost COMMAND ...") + "\n\n";
    for (const CommandEntry& c : commands()) {
        std::string details;
        out += "  " + synopsis(c, details) + "\n";
        out += "      " + messages::tr(c.summary) + "\n";
    }
    out += "\n" + messages::tr("'atshost COMMAND --help' describes each option.") + "\n";
    out += messages::tr(
        "Exit status: 0 success, 1 a failed expectation, check or lint error or a diverging\n"
        "frame, 2 bad input or output that could not be written, 3 a recording that is not\n"
        "whole or was replayed only in part.\n");
    return out;
}

}  // namespace host
