// atsrec.log beside the proxy: everything that goes wrong in it, and when a
// recording starts and ends. Opened for each line, so a crash of the host
// loses nothing written before it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace rec {

class Log {
public:
    explicit Log(std::filesystem::path file) : file_(std::move(file)) {}
    void line(const std::string& text) const;

private:
    std::filesystem::path file_;
};

// Text from a file the user gave, fit for one log line: in double quotes,
// with quotes, backslashes and bytes that are neither printable ASCII nor
// well-formed UTF-8 escaped, cut (then "...") at `limit` bytes of output.
std::string quoted(std::string_view text, std::size_t limit = 40);

}  // namespace rec
