/*
 * Finds what a run appended to the logs by comparing sizes: the constructor notes each log's
 * length in bytes, and added() reads from there on. The watch must therefore exist before the
 * plugin starts writing. added() leaves the noted sizes alone, so a second call reports the same
 * lines again.
 */
#include "host/run/plugin_logs.h"

#include <fstream>
#include <system_error>

#include "os/utf8_path.h"

namespace host {
namespace fs = std::filesystem;
namespace {

bool isLog(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_regular_file(ec) && e.path().extension() == ".log";
}

}  // namespace

LogWatch::LogWatch(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        if (isLog(e)) sizes_[e.path().filename()] = e.file_size(ec);
    }
}

std::vector<PluginLog> LogWatch::added() const {
    std::vector<PluginLog> out;
    std::error_code ec;
    std::map<fs::path, fs::path> now;  // sorted by name, for a stable order
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        if (isLog(e)) now[e.path().filename()] = e.path();
    }
    for (const auto& [name, path] : now) {
        const auto was = sizes_.find(name);
        std::ifstream in(path, std::ios::binary);
        // A log of 120 bytes then and 150 now gives its last 30; one not noted before is read from
        // the start.
        if (was != sizes_.end()) in.seekg(static_cast<std::streamoff>(was->second));
        PluginLog log{os::utf8Of(name), {}};
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) log.lines.push_back(line);
        }
        if (!log.lines.empty()) out.push_back(std::move(log));
    }
    return out;
}

}  // namespace host
