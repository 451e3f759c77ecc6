// A scenario as an author might write it, through everything atshost does
// with one: parse it, lint the settings files the run would write, run it
// against the native plugin, print the timeline in every format and draw the
// picture. Nothing crashes, a refusal says why, and every output is clean
// text: UTF-8 without control characters (but line ends and tabs), each JSONL
// line one object, the SVG without a character XML forbids.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/model/scenario.h"
#include "host/report/clean_text.h"
#include "host/report/svg.h"
#include "host/report/trace.h"
#include "host/run/runner.h"
#include "host/run/settings_files.h"

namespace {

// Runs this long cost the fuzzer seconds each and reach nothing new.
constexpr std::size_t kFramesRun = 20000;

bool clean(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = host::utf8Length(text, i);
        if (n == 0) return false;
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 1 && ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)) return false;
        if (text.substr(i, n) == "\xEF\xBF\xBE" || text.substr(i, n) == "\xEF\xBF\xBF")
            return false;
        i += n;
    }
    return true;
}

void checkJsonl(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        FUZZ_CHECK(line.size() >= 2 && line.front() == '{' && line.back() == '}');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::ParseResult parsed = host::parseScenario(text, "fuzz.scn");
    for (const host::SettingsFinding& f :
         host::lintRunSettings(host::runSettingsFiles(parsed.settings, parsed.file, "doorctl.ini")))
        FUZZ_CHECK(clean(host::printable(host::findingText(f))));
    if (!parsed.scenario) {
        FUZZ_CHECK(!parsed.errors.empty());
        for (const std::string& e : parsed.errors) {
            FUZZ_CHECK(e.rfind("fuzz.scn", 0) == 0 || e.find(": ") != std::string::npos);
            FUZZ_CHECK(clean(host::printable(e)));
        }
        return 0;
    }
    const host::Scenario& scenario = *parsed.scenario;
    FUZZ_CHECK(parsed.errors.empty());
    FUZZ_CHECK(scenario.frames > 0 && scenario.frames <= host::kScenarioFrameLimit);
    if (scenario.frames > kFramesRun) return 0;

    const host::RunOutcome outcome = host::runScenario(scenario, DOORCTL_PLUGIN_PATH, {});
    FUZZ_CHECK(outcome.loaded);
    FUZZ_CHECK(outcome.trace.frames.size() == scenario.frames);
    FUZZ_CHECK(outcome.expectationsChecked == scenario.expectations.size());
    FUZZ_CHECK(outcome.failures.size() <= scenario.expectations.size());
    FUZZ_CHECK(outcome.trace.checks.size() == scenario.expectations.size());
    for (const std::string& f : outcome.failures) FUZZ_CHECK(clean(host::printable(f)));
    for (const char* format : {"table", "csv", "jsonl"}) {
        std::ostringstream out;
        host::writeTrace(out, outcome.trace, format);
        FUZZ_CHECK(clean(out.str()));
        if (std::string_view(format) == "jsonl") checkJsonl(out.str());
    }
    for (const host::LampLane lamps :
         {host::LampLane::automatic, host::LampLane::on, host::LampLane::off}) {
        std::ostringstream svg;
        host::writeSvg(svg, outcome.trace, {lamps});
        FUZZ_CHECK(clean(svg.str()));
        FUZZ_CHECK(svg.str().rfind("<svg", 0) == 0 || svg.str().rfind("<?xml", 0) == 0);
    }
    return 0;
}
