#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/load/process.h"
#include "host/options.h"
#include "host/report/json.h"
#include "host/report/svg.h"
#include "host/run/runner.h"

namespace host {

int runCommand(const Args& args) {
    const ParsedArgs parsed = parseArgs("run", args);
    if (parsed.help) {
        std::cout << usage(*commandSpec("run"), true);
        return 0;
    }
    const std::vector<std::string>& positional = parsed.positional;
    const std::string format = parsed.value("--format", "table");
    if (format != "table" && format != "csv" && format != "jsonl") {
        throw UsageError("--format takes table, csv or jsonl, not \"" + format + "\"");
    }
    const std::string svgFile = parsed.value("--svg");
    RunOptions options;
    options.keepFolder = parsed.has("--keep");
    // Resolve paths before the run moves into its own folder.
    const std::filesystem::path plugin = std::filesystem::absolute(positional[0]);
    const ParseResult scenario = loadScenario(positional[1]);
    if (!scenario.scenario) {
        for (const std::string& e : scenario.errors) std::cerr << e << "\n";
        return 2;
    }
    const std::filesystem::path svgPath =
        svgFile.empty() ? std::filesystem::path() : std::filesystem::absolute(svgFile);
    process::reportCrashes();
    process::setCrashContext("while loading");
    RunOutcome outcome = runScenario(*scenario.scenario, plugin, options);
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
