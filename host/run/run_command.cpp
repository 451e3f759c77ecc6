#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/load/process.h"
#include "host/report/json.h"
#include "host/report/svg.h"
#include "host/run/runner.h"

namespace host {

int runCommand(const Args& args) {
    std::vector<std::string> positional;
    std::string format = "table";
    std::string svgFile;
    RunOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            return args[++i];
        };
        if (a == "--format") {
            format = value();
            if (format != "table" && format != "csv" && format != "jsonl") {
                throw std::runtime_error("--format takes table, csv or jsonl, not \"" + format +
                                         "\"");
            }
        } else if (a == "--svg") {
            svgFile = value();
        } else if (a == "--keep") {
            options.keepFolder = true;
        } else if (a.rfind("--", 0) == 0) {
            throw std::runtime_error("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::cerr << "usage: atshost run PLUGIN SCENARIO [--format table|csv|jsonl] [--svg FILE] "
                     "[--keep]\n";
        return 2;
    }
    // Resolve paths before the run moves into its own folder.
    const std::filesystem::path plugin = std::filesystem::absolute(positional[0]);
    const ParseResult parsed = loadScenario(positional[1]);
    if (!parsed.scenario) {
        for (const std::string& e : parsed.errors) std::cerr << e << "\n";
        return 2;
    }
    const std::filesystem::path svgPath =
        svgFile.empty() ? std::filesystem::path() : std::filesystem::absolute(svgFile);
    process::reportCrashes();
    process::setCrashContext("while loading");
    RunOutcome outcome = runScenario(*parsed.scenario, plugin, options);
    if (!outcome.loaded) {
        std::cerr << "atshost run: " << outcome.error << "\n";
        return 2;
    }
    if (format == "table") {
        writeTable(std::cout, outcome.trace);
    } else if (format == "csv") {
        writeCsv(std::cout, outcome.trace);
    } else {
        writeJsonl(std::cout, outcome.trace);
    }
    std::cout.flush();
    if (!outcome.sandbox.empty()) std::cerr << "plugin folder kept: " << outcome.sandbox << "\n";
    if (!svgPath.empty()) {
        std::ofstream out(svgPath, std::ios::binary);
        writeSvg(out, outcome.trace);
        out.close();
        if (!out) {
            std::cerr << "atshost run: cannot write " << svgPath.string() << "\n";
            return 2;
        }
        std::cerr << "timeline picture written to " << svgPath.string() << "\n";
    }
    if (format == "jsonl") {
        // The verdict as the last line, for tools that read only the stream.
        std::cout << "{\"type\":\"result\",\"expectations\":" << outcome.expectationsChecked
                  << ",\"failures\":[";
        for (std::size_t i = 0; i < outcome.failures.size(); ++i)
            std::cout << (i ? "," : "") << jsonString(outcome.failures[i]);
        std::cout << "]}\n";
        std::cout.flush();
    }
    for (const std::string& f : outcome.failures) std::cerr << f << "\n";
    const std::size_t n = outcome.expectationsChecked;
    if (outcome.failures.empty()) {
        std::cerr << n << (n == 1 ? " expectation" : " expectations") << " met\n";
        return 0;
    }
    std::cerr << outcome.failures.size() << " of " << n << " expectations failed\n";
    return 1;
}

}  // namespace host
