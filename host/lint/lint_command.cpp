#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/commands.h"
#include "host/lint/lint.h"
#include "host/load/utf8_path.h"
#include "host/options.h"

namespace host {

int lintCommand(const Args& args) {
    const ParsedArgs parsed = parseArgs("lint", args);
    if (parsed.help) {
        std::cout << usage(*commandEntry("lint"), true);
        return 0;
    }
    const std::string& file = parsed.positional[0];
    const std::filesystem::path path = pathFromUtf8(file);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << file << ": is a directory, not a settings file\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << file << ": cannot read the file\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    int counts[3] = {};
    for (const LintFinding& f : lintSettings(text.str())) {
        ++counts[f.severity];
        std::cout << file << (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) << ": "
                  << severityName(f.severity) << ": " << f.message << "\n";
    }
    std::cout << file << ": " << counts[0] << (counts[0] == 1 ? " error, " : " errors, ")
              << counts[1] << (counts[1] == 1 ? " warning, " : " warnings, ") << counts[2]
              << (counts[2] == 1 ? " note" : " notes") << "\n";
    return counts[0] > 0 ? 1 : 0;
}

}  // namespace host
