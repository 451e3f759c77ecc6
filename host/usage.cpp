#include "host/usage.h"

#include "host/options.h"

namespace host {

std::string usage(const CommandEntry& c, bool detailed) {
    std::string line = "usage: atshost " + std::string(c.name) + " " + std::string(c.positional);
    std::string details;
    for (std::string_view name : optionsOf(c)) {
        const OptionEntry* o = optionEntry(name);
        if (o == nullptr || o->hidden) continue;
        const std::string text =
            std::string(o->name) + (o->value.empty() ? "" : " " + std::string(o->value));
        line += " [" + text + "]";
        details += "  " + text + std::string(text.size() < 26 ? 26 - text.size() : 1, ' ') +
                   std::string(o->help) + "\n";
    }
    line += "\n";
    if (!detailed) return line;
    return line + "  " + std::string(c.summary) + "\n" + (details.empty() ? "" : "\n" + details);
}

std::string overallUsage() {
    std::string out = "usage: atshost COMMAND ...\n\n";
    for (const CommandEntry& c : commands()) {
        out += "  " + usage(c, false).substr(std::string("usage: atshost ").size());
        out += "      " + std::string(c.summary) + "\n";
    }
    out += "\n'atshost COMMAND --help' describes each option.\n";
    out +=
        "Exit status: 0 success, 1 a failed expectation, check or lint error or a diverging\n"
        "frame, 2 bad input or output that could not be written, 3 a recording that is not\n"
        "whole or was replayed only in part.\n";
    return out;
}

}  // namespace host
