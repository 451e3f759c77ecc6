/*
 * Holds one table of options shared by the subcommands and parses a command line against it.
 * parseArgs looks up each word that begins with a dash in the table, asks whether the subcommand
 * takes it, and files its value under the option's main name. Choices are checked as they are
 * read, numbers once the whole line has been read. Anything that does not fit is thrown as a
 * UsageError. The value and number accessors then read what the parse stored, and number relies on
 * the range check having passed.
 */
#include "host/options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "host/command_table.h"
#include "po/messages.h"

namespace host {
namespace {

using T = OptionType;
using messages::N_;
using messages::trf;

// Every option of every subcommand, once.
constexpr OptionEntry kOptions[] = {
    {.name = "--format",
     .type = T::choice,
     .value = "table|csv|jsonl",
     .help = N_("how to print the timeline (default table)")},
    {.name = "--svg",
     .type = T::text,
     .value = "FILE",
     .help = N_("also draw the timeline as an SVG picture")},
    {.name = "--lamps",
     .type = T::choice,
     .value = "auto|on|off",
     .help = N_("the picture's lane of other lamps (default auto: when one changes)")},
    {.name = "--keep", .help = N_("keep the plugin's temporary folder and say where it is")},
    {.name = "--settings",
     .type = T::text,
     .value = "FILE",
     .help = N_("copy this settings file beside the plugin (the scenario's lines apply over it)")},
    {.name = "--ats-ini",
     .type = T::text,
     .value = "FILE",
     .help = N_("copy this file as ./ATS.ini (the scenario's ats-ini lines apply over it)")},
    {.name = "--strict",
     .help = N_("fail the run (exit 1) on an error or warning in its settings files")},
    {.name = "--record",
     .type = T::text,
     .value = "FILE.atsrec",
     .help =
         N_("run the plugin behind the recording proxy atsrec (beside it or beside atshost) and "
            "keep its recording")},
    {.name = "--list", .help = N_("list the checks and what each one checks")},
    {.name = "--seed",
     .type = T::number,
     .value = "N",
     .help = N_("seed of the random calls (printed first), to replay a run"),
     .least = 0,
     .most = std::numeric_limits<std::int64_t>::max()},
    // A day's frames at 1 ms: more is a typing slip.
    {.name = "--frames",
     .type = T::number,
     .value = "N",
     .help = N_("frames of the soak (default a million)"),
     .least = 1,
     .most = 86400000},
    {.name = "--include",
     .type = T::text,
     .value = "PATTERNS",
     .help = N_("run only the checks matching these comma-separated patterns")},
    {.name = "--exclude",
     .type = T::text,
     .value = "PATTERNS",
     .help = N_("skip the checks matching these comma-separated patterns")},
    {.name = "--json", .help = N_("write one JSON document instead of text")},
    {.name = "--in-process", .help = N_("run the checks in this process, without children")},
    // A day: more is a typing slip.
    {.name = "--timeout",
     .type = T::number,
     .value = "SECONDS",
     .help = N_("time limit in whole seconds of each check's child process (validate) or of each "
                "call into the plugin (run, replay)"),
     .least = 1,
     .most = 86400},
    {.name = "--child", .type = T::text, .value = "CHECK", .hidden = true},
    {.name = "--result-file", .type = T::text, .value = "FILE", .hidden = true},
    {.name = "--work-dir", .type = T::text, .value = "DIR", .hidden = true},
    // Every subcommand's; never listed.
    {.name = "--help", .help = N_("print this and exit"), .alias = "-h", .hidden = true},
    {.name = "--plugin",
     .type = T::text,
     .value = "PATH",
     .help = N_("the plugin to replay against (default: the one the recording names, beside it or "
                "in the folder above)")},
    {.name = "--all", .help = N_("list every diverging frame, not only the first")},
    {.name = "--calls",
     .type = T::text,
     .value = "FIRST-LAST",
     .help = N_("only the events FIRST to LAST (numbered from 0)")},
    {.name = "--from",
     .type = T::text,
     .value = "TIME",
     .help = N_("only the frames from TIME (e.g. 12s, 12500ms)")},
    {.name = "--to", .type = T::text, .value = "TIME", .help = N_("only the frames up to TIME")},
    {.name = "-o",
     .type = T::text,
     .value = "FILE.scn",
     .help = N_("where to write the scenario"),
     .alias = "--output"},
    {.name = "--expect", .help = N_("add an expectation for every change the plugin made")},
    {.name = "--slots",
     .type = T::text,
     .value = "LIST",
     .help =
         N_("warn of slots the file's mapping shares with these, which the vehicle already uses "
            "(e.g. panel:20,30-39,sound:95)")},
    {.name = "--against",
     .type = T::text,
     .value = "FILE",
     .help = N_("warn of slots the file's mapping shares with the mapping of this other settings "
                "file")},
    // Windows' code pages are numbered below 65536.
    {.name = "--code-page",
     .type = T::number,
     .value = "N",
     .help = N_("show the text of a settings file that is not UTF-8 as read in this ANSI code page "
                "(932 for Japanese; default: the system's on Windows, none elsewhere)"),
     .least = 1,
     .most = 65535},
};

// A choice takes one of its words.
void checkChoice(const OptionEntry& o, const std::string& value) {
    // The words are views into the option table's own text, which lasts as long as the program, so
    // nothing is copied.
    std::vector<std::string_view> words;
    for (std::string_view rest = o.value;;) {
        const std::size_t bar = rest.find('|');
        // With no bar left, find gives npos and substr takes the rest, so the last word is added
        // before the loop ends. "auto|on|off" gives auto, on and off.
        words.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    if (std::find(words.begin(), words.end(), value) != words.end()) return;
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Builds the list for the message from left to right: "table|csv|jsonl" grows from "table"
        // to "table, csv" to "table, csv or jsonl". The joining words go through trf so that a
        // translation can change them.
        list = i == 0                  ? std::string(words[i])
               : i + 1 == words.size() ? trf("%s or %s", list, words[i])
                                       : trf("%s, %s", list, words[i]);
    }
    throw UsageError(trf("%s takes %s, not \"%s\"", o.name, list, value));
}

// Checked once the command line is whole: a bad number is the caller's
// mistake, found before the command does anything.
void checkNumber(const OptionEntry& o, const std::string& text) {
    std::int64_t v = 0;
    // from_chars takes a minus sign but no plus sign and no leading space, and it ignores the
    // locale. A number too large for 64 bits comes back as an error in ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end must be reached too, or "60s" would pass as 60. Both limits are allowed values:
    // --timeout takes 86400 and refuses 86401.
    if (ec == std::errc() && end == text.data() + text.size() && v >= o.least && v <= o.most)
        return;
    throw UsageError(
        trf("%s takes a whole number from %d to %d, not \"%s\"", o.name, o.least, o.most, text));
}

// Expects the option's main name, not an alias, because it is compared with the names in the
// command's list. --help is let through here, so no command has to list it.
bool takes(const CommandEntry& c, std::string_view name) {
    const auto options = optionsOf(c);
    return name == "--help" || std::find(options.begin(), options.end(), name) != options.end();
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and nobody frees it. Hidden options
// are found like the others.
const OptionEntry* optionEntry(std::string_view name) {
    for (const OptionEntry& o : kOptions) {
        // The test for an empty alias keeps an empty name from matching the first option that has
        // no alias.
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    }
    return nullptr;
}

std::string ParsedArgs::value(std::string_view name, const std::string& fallback) const {
    // The map's std::less<> lets a string_view be looked up without building a string. A flag that
    // was given has an entry with no values, so it too yields the fallback here; ask for it with
    // has().
    const auto it = values.find(name);
    return it == values.end() || it->second.empty() ? fallback : it->second.back();
}

std::int64_t ParsedArgs::number(std::string_view name, std::int64_t fallback) const {
    if (!has(name)) return fallback;
    const std::string text = value(name);
    std::int64_t v = fallback;
    // The result is not tested because parseArgs has already refused a bad last value. If the
    // conversion failed, v would still hold the fallback.
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Reads the words once from left to right, then checks what can only be judged at the end: the
// count of positional arguments and the numbers.
ParsedArgs parseArgs(const CommandEntry& command, const Args& args) {
    ParsedArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and counts as a positional argument, as does an
        // empty word.
        const bool looksLikeOption = a.size() > 1 && a[0] == '-';
        if (!looksLikeOption) {
            out.positional.push_back(a);
            continue;
        }
        const OptionEntry* o = optionEntry(a);
        // An option that exists but belongs to another subcommand gets the same message as one
        // that does not exist. The lookup turns an alias into o->name, which is what takes()
        // compares.
        if (o == nullptr || !takes(command, o->name)) {
            throw UsageError(trf("unknown option %s for atshost %s", a, command.name));
        }
        if (o->name == "--help") {
            // Parsing goes on after --help, so an unknown option or a missing value later on the
            // line still throws.
            out.help = true;
            continue;
        }
        // The subscript creates the entry even for a flag, and has() depends on that. Filing under
        // o->name puts "--output x" where value("-o") finds it.
        std::vector<std::string>& given = out.values[std::string(o->name)];
        if (o->type == OptionType::flag) continue;
        if (i + 1 >= args.size()) {
            throw UsageError(trf("%s needs a value (%s)", a, o->value));
        }
        // The next word is taken whatever it looks like, even with a leading dash, and ++i keeps
        // the loop from reading it again as an argument of its own. A repeated option adds to the
        // list.
        given.push_back(args[++i]);
        if (o->type == OptionType::choice) checkChoice(*o, given.back());
    }
    // Help must win before the checks below, or "--help" without the positional arguments would be
    // refused instead of answered.
    if (out.help) return out;
    if (out.positional.size() < command.minPositional ||
        out.positional.size() > command.maxPositional) {
        const std::size_t n = out.positional.size();
        // The count is passed twice: first to choose the singular or plural form, then to fill %d.
        throw UsageError(messages::trnf(
            "needs %s (%d argument given)", "needs %s (%d arguments given)",
            static_cast<std::int64_t>(n), command.positional, static_cast<std::int64_t>(n)));
    }
    for (std::string_view name : optionsOf(command)) {
        const OptionEntry* o = optionEntry(name);
        // Only the last value given is checked, the same one that number() reads later.
        if (o != nullptr && o->type == OptionType::number && out.has(name))
            checkNumber(*o, out.value(name));
    }
    return out;
}

}  // namespace host
