#include "host/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace host {
namespace {

// Every option of every subcommand, once.
constexpr OptionEntry kOptions[] = {
    {"--format", "table|csv|jsonl", "how to print the timeline (default table)"},
    {"--svg", "FILE", "also draw the timeline as an SVG picture"},
    {"--lamps", "auto|on|off",
     "the picture's lane of other lamps (default auto: when one changes)"},
    {"--keep", "", "keep the plugin's temporary folder and say where it is"},
    {"--settings", "FILE",
     "copy this settings file beside the plugin (the scenario's lines apply over it)"},
    {"--ats-ini", "FILE",
     "copy this file as ./ATS.ini (the scenario's ats-ini lines apply over it)"},
    {"--strict", "", "fail the run (exit 1) on an error or warning in its settings files"},
    {"--record", "FILE.atsrec",
     "run the plugin behind the recording proxy atsrec (beside it or beside atshost) and keep "
     "its recording"},
    {"--list", "", "list the checks and what each one checks"},
    {"--seed", "N", "seed of the random calls (printed first), to replay a run"},
    {"--frames", "N", "frames of the soak (default a million)"},
    {"--include", "PATTERNS", "run only the checks matching these comma-separated patterns"},
    {"--exclude", "PATTERNS", "skip the checks matching these comma-separated patterns"},
    {"--json", "", "write one JSON document instead of text"},
    {"--in-process", "", "run the checks in this process, without children"},
    {"--timeout", "SECONDS",
     "time limit in whole seconds of each check's child process (validate) or of each call "
     "into the plugin (run, replay)"},
    {"--child", "CHECK", "", true},
    {"--result-file", "FILE", "", true},
    {"--work-dir", "DIR", "", true},
    {"--help", "", "print this and exit"},
    {"-h", "", "", true},
    {"--plugin", "PATH",
     "the plugin to replay against (default: the one the recording names, beside it or in "
     "the folder above)"},
    {"--all", "", "list every diverging frame, not only the first"},
    {"--calls", "FIRST-LAST", "only the events FIRST to LAST (numbered from 0)"},
    {"--from", "TIME", "only the frames from TIME (e.g. 12s, 12500ms)"},
    {"--to", "TIME", "only the frames up to TIME"},
    {"-o", "FILE.scn", "where to write the scenario"},
    {"--output", "FILE.scn", "", true},
    {"--expect", "", "add an expectation for every change the plugin made"},
    {"--slots", "LIST",
     "warn of slots the file's mapping shares with these, which the vehicle already uses "
     "(e.g. panel:20,30-39,sound:95)"},
    {"--against", "FILE",
     "warn of slots the file's mapping shares with the mapping of this other settings file"},
};

const std::vector<CommandEntry>& commands() {
    static const std::vector<CommandEntry> all = {
        {"run",
         "PLUGIN SCENARIO",
         "replay a scenario against the plugin and print its timeline",
         {"--format", "--svg", "--lamps", "--keep", "--settings", "--ats-ini", "--strict",
          "--record", "--timeout", "--help", "-h"},
         2,
         2},
        {"validate",
         "PLUGIN",
         "run the conformance checks, each in its own child process",
         {"--list", "--seed", "--frames", "--include", "--exclude", "--json", "--in-process",
          "--timeout", "--child", "--result-file", "--work-dir", "--help", "-h"},
         0,
         1},
        {"lint",
         "INI",
         "check a settings file as the plugin reads it",
         {"--slots", "--against", "--help", "-h"},
         1,
         1},
        {"replay",
         "RECORDING",
         "replay a drive recorded by atsrec and compare every frame with the recording",
         {"--plugin", "--all", "--format", "--svg", "--keep", "--timeout", "--help", "-h"},
         1,
         1},
        {"dump",
         "RECORDING",
         "print a recording's header, calls and results as a timeline",
         {"--calls", "--from", "--to", "--format", "--help", "-h"},
         1,
         1},
        {"convert",
         "RECORDING",
         "write a scenario for atshost run that makes the recorded calls with the captured "
         "settings",
         {"-o", "--output", "--expect", "--help", "-h"},
         1,
         1},
    };
    return all;
}

const OptionEntry* option(std::string_view name) {
    for (const OptionEntry& o : kOptions) {
        if (o.name == name) return &o;
    }
    return nullptr;
}

// An option whose value reads "a|b|c" takes one of those words.
void checkChoice(const OptionEntry& o, const std::string& value) {
    if (o.value.find('|') == std::string_view::npos) return;
    std::vector<std::string_view> words;
    for (std::string_view rest = o.value;;) {
        const std::size_t bar = rest.find('|');
        words.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    if (std::find(words.begin(), words.end(), value) != words.end()) return;
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
    }
    throw UsageError(std::string(o.name) + " takes " + list + ", not \"" + value + "\"");
}

bool takes(const CommandEntry& c, std::string_view name) {
    return std::find(c.options.begin(), c.options.end(), name) != c.options.end();
}

}  // namespace

const CommandEntry* commandEntry(std::string_view name) {
    for (const CommandEntry& c : commands()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

std::string ParsedArgs::value(std::string_view name, std::string fallback) const {
    const auto it = values.find(name);
    return it == values.end() || it->second.empty() ? fallback : it->second.back();
}

int timeoutSeconds(const ParsedArgs& parsed) {
    if (!parsed.has("--timeout")) return kDefaultTimeoutSeconds;
    const std::string text = parsed.value("--timeout");
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc() && end == text.data() + text.size() && v >= 1 && v <= kMostTimeoutSeconds)
        return v;
    throw UsageError("--timeout takes a whole number from 1 to " +
                     std::to_string(kMostTimeoutSeconds) + ", not \"" + text + "\"");
}

ParsedArgs parseArgs(std::string_view command, const Args& args) {
    const CommandEntry* entry = commandEntry(command);
    if (entry == nullptr) throw UsageError("unknown command \"" + std::string(command) + "\"");
    ParsedArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool looksLikeOption = a.size() > 1 && a[0] == '-';
        if (!looksLikeOption) {
            out.positional.push_back(a);
            continue;
        }
        const OptionEntry* o = option(a);
        if (o == nullptr || !takes(*entry, a)) {
            throw UsageError("unknown option " + a + " for atshost " + std::string(command));
        }
        if (o->name == "--help" || o->name == "-h") {
            out.help = true;
            continue;
        }
        std::vector<std::string>& given = out.values[std::string(o->name)];
        if (o->value.empty()) continue;
        if (i + 1 >= args.size()) {
            throw UsageError(a + " needs a value (" + std::string(o->value) + ")");
        }
        given.push_back(args[++i]);
        checkChoice(*o, given.back());
    }
    if (out.help) return out;
    if (out.positional.size() < entry->minPositional ||
        out.positional.size() > entry->maxPositional) {
        const std::size_t n = out.positional.size();
        throw UsageError("needs " + std::string(entry->positional) + " (" + std::to_string(n) +
                         (n == 1 ? " argument given)" : " arguments given)"));
    }
    return out;
}

std::string usage(const CommandEntry& c, bool detailed) {
    std::string line = "usage: atshost " + std::string(c.name) + " " + std::string(c.positional);
    std::string details;
    for (std::string_view name : c.options) {
        const OptionEntry* o = option(name);
        if (o == nullptr || o->hidden || o->name == "--help") continue;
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
