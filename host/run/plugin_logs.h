// The log files a plugin writes beside itself: what a run adds to them is
// shown after the timeline, since that is often the only word a plugin has
// on why it did nothing (the recording proxy without its atsrec.ini, say).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace host {

struct PluginLog {
    std::string file;                // its name in the plugin's folder, e.g. "atsrec.log"
    std::vector<std::string> lines;  // the lines the run added
};

// Remembers the size of every *.log file in a folder, to tell later what was
// added to each.
class LogWatch {
public:
    explicit LogWatch(std::filesystem::path folder);
    // The lines added since construction, by file name; files with none are
    // left out.
    std::vector<PluginLog> added() const;

private:
    std::filesystem::path folder_;
    std::map<std::filesystem::path, std::uintmax_t> sizes_;
};

}  // namespace host
