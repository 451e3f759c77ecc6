// atshost convert RECORDING -o FILE.scn [--expect]
#include <fstream>
#include <iostream>

#include "host/commands.h"
#include "host/replay/open_recording.h"
#include "host/replay/scenario_writer.h"

namespace host {
namespace {
constexpr const char* kUsage =
    "usage: atshost convert RECORDING -o FILE.scn [--expect]\n"
    "  writes a scenario for atshost run that makes the recorded calls and frames with the\n"
    "  captured settings; --expect adds an expectation for every change the plugin made.\n";
}  // namespace

int convertCommand(const Args& args) {
    std::vector<std::string> positional;
    std::string output;
    ConvertOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            output = args[++i];
        } else if (a == "--expect") {
            options.expect = true;
        } else if (a.rfind("-", 0) == 0) {
            throw std::runtime_error("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1 || output.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::optional<rec::Recording> r = openRecording("convert", positional[0]);
    if (!r) return 2;
    options.source = std::filesystem::path(positional[0]).filename().string();
    const std::string text = scenarioText(*r, options);
    std::ofstream out(output, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "atshost convert: cannot write " << output << "\n";
        return 2;
    }
    std::cerr << "scenario of " << r->frames.size() << " frames written to " << output << "\n";
    return 0;
}

}  // namespace host
