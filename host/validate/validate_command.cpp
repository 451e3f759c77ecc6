// atshost validate: runs each check in a child process of its own (atshost
// re-running itself), so a plugin that crashes or hangs is reported against
// the check that made it do so.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "host/commands.h"
#include "host/load/binary_format.h"
#include "host/load/plugin.h"
#include "host/load/process.h"
#include "host/load/sandbox.h"
#include "host/load/temp_folder.h"
#include "host/options.h"
#include "host/report/json.h"
#include "host/run/plugin_logs.h"
#include "host/run/recording_proxy.h"
#include "host/validate/validate.h"
#include "os/input_file.h"
#include "os/library.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace {

// printf to std::cout, the one stream a Windows console gets as characters.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses args up while measuring, so the second pass needs its own copy,
    // taken before that.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative n is a formatting error and 0 is empty text; both print nothing.
    if (n > 0) {
        // vsnprintf also writes a terminating null, hence one byte more than n; the resize below
        // cuts it off again.
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
        std::cout << text;
    }
    // Outside the if, so that the copy is also ended when nothing was printed.
    va_end(again);
}

// The command line as parse reads it. The three internal fields are set on the command line that
// inChild builds, and a non-empty child turns the whole run into childMain.
struct Options {
    std::string plugin;
    bool list = false;
    bool json = false;
    bool inProcess = false;
    std::uint64_t seed = 0;
    // Tells --seed 0 from no --seed at all, which gets a random one.
    bool seedGiven = false;
    std::int64_t frames = 1000000;
    // Seconds allowed to one child process, not to the whole run; --in-process does not use it.
    double timeout = kDefaultTimeoutSeconds;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::string child;       // internal: run this one check and write its result
    std::string resultFile;  // internal
    std::string workDir;     // internal: where the child puts its plugin copies
};

// Each call takes a character of the pattern: as deep as the pattern is long.
// NOLINTNEXTLINE(misc-no-recursion)
bool glob(std::string_view pattern, std::string_view name) {
    // The pattern must cover the whole name, so once it is used up no character of the name may be
    // left.
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        // The star takes i characters, from none up to the whole name, hence <=. For "*-slots" on
        // "settings-slots" it succeeds at i = 8, where "-slots" is left on both sides.
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (glob(pattern.substr(1), name.substr(i))) return true;
        }
        return false;
    }
    // The empty test comes first because both name[0] and name.substr(1) need at least one
    // character.
    return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
           glob(pattern.substr(1), name.substr(1));
}

void addPatterns(std::vector<std::string>& to, const std::string& list) {
    std::stringstream in(list);
    for (std::string p; std::getline(in, p, ',');) {
        // Empty pieces, as in "a,,b", are dropped. An empty pattern matches no check, yet it would
        // make the include list non-empty and so deselect everything.
        if (!p.empty()) to.push_back(p);
    }
}

bool selected(const Options& o, const Check& c) {
    // Without --include every check starts selected. Excludes are applied last and win: including
    // "*-slots" and excluding "settings-slots" leaves documented-slots.
    bool in = o.include.empty();
    for (const std::string& p : o.include) in = in || glob(p, c.name);
    for (const std::string& p : o.exclude) in = in && !glob(p, c.name);
    return in;
}

Options parse(const ParsedArgs& parsed) {
    Options o;
    o.list = parsed.has("--list");
    o.json = parsed.has("--json");
    o.inProcess = parsed.has("--in-process");
    // The numbers' ranges are the option table's, checked by the parse
    // before any check runs: a bad option is never a verdict on the plugin.
    o.seed = static_cast<std::uint64_t>(parsed.number("--seed", 0));
    o.seedGiven = parsed.has("--seed");
    o.frames = parsed.number("--frames", o.frames);
    o.timeout = static_cast<double>(parsed.number("--timeout", kDefaultTimeoutSeconds));
    for (const char* name : {"--include", "--exclude"}) {
        // An option that was not given has no entry. One that was may hold several values, each of
        // them a comma-separated list.
        const auto it = parsed.values.find(name);
        if (it == parsed.values.end()) continue;
        for (const std::string& v : it->second)
            addPatterns(std::string_view(name) == "--include" ? o.include : o.exclude, v);
    }
    o.child = parsed.value("--child");
    o.resultFile = parsed.value("--result-file");
    o.workDir = parsed.value("--work-dir");
    // With --list the plugin may be missing and o.plugin stays empty, so the caller has to deal
    // with --list before it uses the path.
    if (parsed.positional.size() == 1)
        o.plugin = parsed.positional[0];
    else if (!o.list)
        throw UsageError(messages::tr("needs PLUGIN (or --list)"));
    return o;
}

// Takes the exact name, without wildcards. The result points into the static table, or is null for
// an unknown name.
const Check* findCheck(const std::string& name) {
    for (const Check& c : allChecks()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// The child's side: one check, its result in a small file.
int childMain(const Options& o, const CheckContext& context) {
    process::prepareChild();
    const Check* check = findCheck(o.child);
    // A non-zero exit makes the parent ignore the result file and report the check as crashed.
    if (check == nullptr) return 2;
    const CheckResult r = runCheck(*check, context);
    std::ofstream out(os::pathFromUtf8(o.resultFile), std::ios::binary);
    // The file is line-based: status, message, then one detail per line, read back in that order
    // by inChild. A line break inside the message would push its remainder into the details.
    out << statusName(r.status) << "\n" << r.message << "\n";
    for (const std::string& d : r.details) out << d << "\n";
    // The stream remembers a failed open or write, so one test here covers the steps above.
    return out ? 0 : 2;
}

// The way back from statusName. Anything unknown, such as a word cut short, counts as crashed and
// not as passed.
Status statusFrom(const std::string& s) {
    if (s == "PASSED") return Status::passed;
    if (s == "WARNING") return Status::warning;
    if (s == "FAILED") return Status::failed;
    return Status::crashed;
}

std::vector<std::string> lastLines(const std::string& file, std::size_t n) {
    std::ifstream in(os::pathFromUtf8(file));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // Blank lines are skipped before counting, so n is a number of lines with text. A file
        // that cannot be opened gives an empty list.
        if (!l.empty()) lines.push_back(l);
    }
    // The size test keeps lines.end() - n inside the vector. Of 20 lines with n = 8, the first 12
    // go.
    if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
    return lines;
}

// Runs one check in a child process and reads its verdict from the result file. seconds is set
// once the child has run; if the folder cannot be made it keeps the caller's value.
CheckResult inChild(const Options& o, const Check& check, const CheckContext& context,
                    double& seconds) {
    // One folder per child for its result, its output and its plugin copies,
    // removed here even when the child could not clean up after itself.
    std::optional<TempFolder> folder;
    try {
        folder.emplace("atshost-check");
    } catch (const std::runtime_error&) {
        return {Status::crashed, "cannot make a folder for the check's process", {}};
    }
    const std::filesystem::path& base = folder->path();
    const std::string resultFile = os::utf8Of(base / "result");
    const std::string logFile = os::utf8Of(base / "output.log");
    // The child gets the parent's seed and frame count, so it drives the same workload, and its
    // copies go into base, which is removed with the folder. The timeout is not passed on, since
    // process::run takes it on this side.
    const process::ChildResult child =
        process::run(os::utf8Of(os::ownProgram()),
                     {"validate", os::utf8Of(context.plugin), "--child", check.name, "--seed",
                      std::to_string(context.seed), "--frames", std::to_string(context.frames),
                      "--result-file", resultFile, "--work-dir", os::utf8Of(base)},
                     logFile, o.timeout);
    seconds = child.seconds;
    CheckResult r;
    std::ifstream in(base / "result", std::ios::binary);
    std::string status;
    // The file counts only after a clean exit: a child that wrote PASSED and then died on its way
    // out is still crashed. An exit with 0 but an empty file also lands in the else branch.
    if (child.kind == process::ChildResult::exited && child.exitCode == 0 &&
        std::getline(in, status)) {
        r.status = statusFrom(status);
        std::getline(in, r.message);
        for (std::string d; std::getline(in, d);) r.details.push_back(d);
    } else {
        r.status = Status::crashed;
        switch (child.kind) {
            case process::ChildResult::exited:
                r.message = messages::trf(
                    "the check's process ended with status %d without a result", child.exitCode);
                break;
            case process::ChildResult::failedToStart:
                r.message = messages::trf("could not start the check's process: %s", child.reason);
                break;
            // The remaining kinds bring their explanation in reason.
            default:
                r.message = child.reason;
        }
        // The end of the child's output often shows what happened just before it died, so the last
        // eight lines with text become details.
        for (const std::string& l : lastLines(logFile, 8))
            r.details.push_back(messages::trf("output: %s", l));
    }
    in.close();
    return r;
}

// The checks test the proxy alone, which without its atsrec.ini forwards
// nothing: say so, and what its log says once it is loaded and let go, as
// each check does.
std::vector<PluginLog> proxyProbe(const std::filesystem::path& proxy) {
    // Declared outside the try, so that a failed load still returns a list, an empty one.
    std::vector<PluginLog> logs;
    try {
        Sandbox sandbox(proxy);
        const LogWatch watch(sandbox.dir());
        sandbox.enter();
        // loaded lives only as long as this if, so the plugin is released before the watch is
        // asked what was added.
        if (LoadResult loaded = loadPlugin(sandbox.plugin()); loaded.plugin) {
            loaded.plugin->api().Load();
            loaded.plugin->api().Dispose();
        }
        logs = watch.added();
    } catch (const std::exception&) {
        // The checks below say what is wrong with loading it.
    }
    return logs;
}

}  // namespace

// Ends with 2 when the checks cannot be started, 1 when a check failed or crashed, and 0
// otherwise. The same function serves parent and child: the child branches off to childMain as
// soon as the context is filled.
int handlers::validate(const ParsedArgs& parsed) {
    const Options o = parse(parsed);
    if (o.list) {
        for (const Check& c : allChecks())
            print("%-26s %s\n", c.name, messages::tr(c.description).c_str());
        return 0;
    }
    CheckContext context;
    // Made absolute so that the path still holds if the working folder changes, and because the
    // children get it on their command line.
    context.plugin = std::filesystem::absolute(os::pathFromUtf8(o.plugin));
    context.frames = o.frames;
    // A random seed stays below a billion, so it has at most nine digits to retype. It is fixed
    // once here, printed, and handed to every check.
    context.seed = o.seedGiven ? o.seed : std::random_device{}() % 1000000000u;
    context.workDir = os::pathFromUtf8(o.workDir);
    // Comes before the file tests below, which the parent has already made on the same path.
    if (!o.child.empty()) return childMain(o, context);

    if (!std::filesystem::exists(context.plugin)) {
        std::cerr << "atshost validate: " << o.plugin << ": " << messages::tr("no such file")
                  << "\n";
        return 2;
    }
    // A FIFO or a device would block the first read of it.
    if (const std::string why =
            os::irregularFile(context.plugin, messages::NC_("file kind", "plugin"));
        !why.empty()) {
        std::cerr << "atshost validate: " << why << "\n";
        return 2;
    }
    // A file this atshost cannot load (another architecture, not a library)
    // would fail every check alike: one line saying why instead.
    if (const std::string mismatch = formatMismatch(context.plugin); !mismatch.empty()) {
        std::cerr << "atshost validate: " << o.plugin << ": " << mismatch << "\n";
        return 2;
    }
    std::vector<const Check*> checks;
    for (const Check& c : allChecks()) {
        if (selected(o, c)) checks.push_back(&c);
    }
    // Without this, a mistyped pattern would run nothing and end with 0, as if the plugin had
    // passed.
    if (checks.empty()) {
        std::cerr << "atshost validate: "
                  << messages::tr("no check matches the --include/--exclude patterns (see --list)")
                  << "\n";
        return 2;
    }
    // With --json, standard output carries nothing but the one object printed at the end, so this
    // heading is left out.
    if (!o.json) {
        const auto seed = static_cast<long long>(context.seed);
        const auto frames = static_cast<long long>(context.frames);
        print("atshost validate %s\n%s\n\n", o.plugin.c_str(),
              (o.inProcess ? messages::trf("seed %1$d (replay with --seed %1$d), soak frames "
                                           "%2$d, in process",
                                           seed, frames)
                           : messages::trf("seed %1$d (replay with --seed %1$d), soak frames "
                                           "%2$d",
                                           seed, frames))
                  .c_str());
    }
    // Built in both modes but printed only with --json. Each step below appends its own comma, so
    // the order of the pieces matters.
    std::string json = "{\"plugin\":" + jsonString(o.plugin);
    if (isRecordingProxy(context.plugin)) {
        const std::string notice = recordingProxyNotice(os::utf8Of(context.plugin.filename()));
        const std::vector<PluginLog> logs = proxyProbe(context.plugin);
        json += ",\"note\":" + jsonString(notice) + ",\"log\":[";
        // Lives across both loops, because the lines of all logs form one array: the first line of
        // a second log still needs a comma before it.
        bool firstLine = true;
        for (const PluginLog& log : logs) {
            for (const std::string& line : log.lines) {
                json += (firstLine ? "" : ",") + jsonString(log.file + ": " + line);
                firstLine = false;
            }
        }
        json += "]";
        if (!o.json) {
            print("%s\n", notice.c_str());
            for (const PluginLog& log : logs) {
                print("%s\n",
                      messages::trf("%s, which it writes beside itself in every check:", log.file)
                          .c_str());
                for (const std::string& line : log.lines) print("  %s\n", line.c_str());
            }
            print("\n");
        }
    }
    // Brings the heading out before the first check, which may run for a long time; the loop does
    // the same after each result.
    std::cout.flush();
    // Indexed by the value of Status: passed 0, warning 1, failed 2, crashed 3. Reordering the
    // enum would mix up the sums and the summary below.
    int counts[4] = {};
    json += ",\"seed\":" + std::to_string(context.seed) +
            ",\"frames\":" + std::to_string(context.frames) + ",\"checks\":[";
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const Check& c = *checks[i];
        double seconds = 0;
        CheckResult r;
        // In process there is no timeout, and the time is taken here because no ChildResult
        // supplies it.
        if (o.inProcess) {
            const auto t0 = std::chrono::steady_clock::now();
            r = runCheck(c, context);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } else {
            r = inChild(o, c, context, seconds);
        }
        ++counts[static_cast<int>(r.status)];
        if (o.json) {
            // Name, description and status go into the JSON untranslated, so that programs reading
            // it see the same words in every language.
            json += std::string(i ? "," : "") + "{\"name\":" + jsonString(c.name) +
                    ",\"description\":" + jsonString(c.description) +
                    ",\"status\":" + jsonString(statusName(r.status)) +
                    ",\"message\":" + jsonString(r.message) +
                    ",\"seconds\":" + std::to_string(seconds) + ",\"details\":[";
            for (std::size_t d = 0; d < r.details.size(); ++d)
                json += (d ? "," : "") + jsonString(r.details[d]);
            json += "]}";
        } else {
            // Padded after translation and not by printf, whose field width counts bytes and would
            // misalign words with letters outside ASCII.
            print("  %s %-26s %s\n",
                  messages::padded(messages::trc("verdict", statusName(r.status)), 8).c_str(),
                  c.name, r.message.c_str());
            for (const std::string& d : r.details) print("           %-26s   %s\n", "", d.c_str());
            std::cout.flush();
        }
    }
    // Failed and crashed decide the exit status; warnings alone still end with 0.
    const bool bad = counts[2] + counts[3] > 0;
    if (o.json) {
        // Closes the checks array first; the last two braces end the summary and the whole object.
        json += "],\"summary\":{\"passed\":" + std::to_string(counts[0]) +
                ",\"warning\":" + std::to_string(counts[1]) +
                ",\"failed\":" + std::to_string(counts[2]) +
                ",\"crashed\":" + std::to_string(counts[3]) + "}}";
        print("%s\n", json.c_str());
    } else {
        const auto n = static_cast<std::int64_t>(checks.size());
        print("\n%s\n",
              messages::trf(
                  "%s: %s", messages::trnf("%d check", "%d checks", n, n),
                  messages::trf("%s, %s, %s, %s", messages::trf("%d passed", counts[0]),
                                messages::trnf("%d warning", "%d warnings", counts[1], counts[1]),
                                messages::trf("%d failed", counts[2]),
                                messages::trf("%d crashed", counts[3])))
                  .c_str());
    }
    return bad ? 1 : 0;
}

}  // namespace host
