#include "recorder/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "recorder/log.h"

namespace rec {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool number(std::string_view v, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    std::uint64_t n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < low || n > high) return false;
    out = n;
    return true;
}

}  // namespace

Config parseConfig(std::string_view text) {
    Config c;
    // A file that is not text at all would otherwise fill the log line by line.
    constexpr std::size_t kWarningsShown = 10;
    std::size_t unshown = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNumber = 0;
    while (!text.empty()) {
        // LF or CR LF; the CR goes with the trimmed blanks.
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[')
            continue;
        const std::size_t eq = line.find('=');
        auto warn = [&](const std::string& why) {
            if (c.warnings.size() < kWarningsShown)
                c.warnings.push_back("atsrec.ini:" + std::to_string(lineNumber) + ": " + why);
            else
                ++unshown;
        };
        if (eq == std::string_view::npos) {
            warn("not a KEY=VALUE line, ignored: " + quoted(line));
            continue;
        }
        const std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        std::uint64_t n = 0;
        if (same(key, "Plugin")) {
            c.plugin = std::string(value);
        } else if (same(key, "Folder")) {
            c.folder = std::string(value);
        } else if (same(key, "MaxSizeMB")) {
            if (number(value, 1, 1u << 20, n))
                c.maxBytes = n << 20;
            else
                warn("MaxSizeMB takes 1 to 1048576, not " + quoted(value) + "; kept 200");
        } else if (same(key, "Capture")) {
            c.capture.clear();
            while (!trim(value).empty()) {
                const std::size_t comma = value.find(',');
                const std::string_view item = trim(value.substr(0, comma));
                if (!item.empty()) c.capture.emplace_back(item);
                value =
                    comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
            }
        } else if (same(key, "PanelSlots") || same(key, "SoundSlots")) {
            if (number(value, 1, 4096, n))
                (same(key, "PanelSlots") ? c.panelSlots : c.soundSlots) = static_cast<int>(n);
            else
                warn(std::string(key) + " takes 1 to 4096, not " + quoted(value) + "; kept 256");
        } else if (same(key, "BufferKB")) {
            if (number(value, 64, 1u << 20, n))
                c.bufferBytes = static_cast<std::size_t>(n) << 10;
            else
                warn("BufferKB takes 64 to 1048576, not " + quoted(value) + "; kept 4096");
        } else {
            warn("unknown key " + quoted(key) + ", ignored");
        }
    }
    if (unshown > 0)
        c.warnings.push_back("atsrec.ini: " + std::to_string(unshown) +
                             " more lines not taken (is it a text file?)");
    return c;
}

}  // namespace rec
