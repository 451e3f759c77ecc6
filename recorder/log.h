// atsrec.log beside the proxy: everything that goes wrong in it, and when a
// recording starts and ends. Opened for each line, so a crash of the host
// loses nothing written before it.
#pragma once

#include <filesystem>
#include <string>

namespace rec {

class Log {
public:
    explicit Log(std::filesystem::path file) : file_(std::move(file)) {}
    void line(const std::string& text) const;

private:
    std::filesystem::path file_;
};

}  // namespace rec
