/*
 * Reads atsrec.ini into a Config and settles the slot counts against what the plugin declares.
 * readConfig gets the decoded text and gives it to parseConfig, which starts from the defaults and
 * overwrites a field only with a value it accepts; a refused line leads to a warning for the log,
 * not to failure. resolveArraySizes has to run after parsing, because it relies on the 0 that an
 * unstated slot count leaves behind.
 */
#include "recorder/config.h"

#include <charconv>
#include <iterator>

#include "ini/ini.h"
#include "os/text_file.h"
#include "po/messages.h"
#include "recorder/log.h"

namespace rec {
namespace {

// The whole value has to be digits: "12x" stops early, while "", "-1", a leading blank or a number
// past 64 bits fail in from_chars. On failure `out` keeps its value.
bool number(std::string_view v, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    std::uint64_t n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < low || n > high) return false;
    out = n;
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Blank items are dropped, so "a, ,b," gives "a" and "b". An empty value gives an empty list,
// which then replaces the default captures.
std::vector<std::string> commaList(std::string_view value) {
    std::vector<std::string> items;
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = trimBlanks(value.substr(0, comma));
        if (!item.empty()) items.emplace_back(item);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return items;
}

// The keys, as the log names them. A later line of a name overrides an
// earlier one, as it always has here: files written by scripts add a line
// rather than edit one.
enum Key : std::size_t { kPlugin, kFolder, kMaxSize, kCapture, kPanelSlots, kSoundSlots, kBuffer };
// In the order of Key, because parseConfig uses the index of the matching name as the key in its
// switch.
constexpr std::string_view kKeys[] = {"Plugin",     "Folder",     "MaxSizeMB", "Capture",
                                      "PanelSlots", "SoundSlots", "BufferKB"};
// Stops the build when a key is added to only one of the two lists; it needs kBuffer to stay the
// last enumerator.
static_assert(std::size(kKeys) == kBuffer + 1);

}  // namespace

Config parseConfig(std::string_view text) {
    Config c;
    const Config defaults;
    // A file that is not text at all would otherwise fill the log line by line.
    constexpr std::size_t kWarningsShown = 10;
    std::size_t unshown = 0;
    ini::scan(text, [&](const ini::Line& line) {
        auto warn = [&](const std::string& why) {
            if (c.warnings.size() < kWarningsShown)
                c.warnings.push_back(messages::trf("atsrec.ini:%d: %s", line.number, why));
            else
                ++unshown;
        };
        // Section headers do not matter: the file is one list of keys.
        if (line.kind == ini::Kind::blank || line.kind == ini::Kind::comment ||
            line.kind == ini::Kind::section)
            return;
        // "#Folder=x" parses as a key named "#Folder", so it is caught here before the name search
        // would report it as unknown.
        if (line.kind == ini::Kind::key && !line.name.empty() && line.name.front() == '#') {
            warn(messages::trf("'#' does not start a comment (';' does), ignored: %s",
                               quoted(line.text)));
            return;
        }
        // Past this point line.value is known to be set, which the dereference below depends on.
        if (line.kind == ini::Kind::other || !line.value) {
            warn(messages::trf("not a KEY=VALUE line, ignored: %s", quoted(line.text)));
            return;
        }
        std::size_t k = kPlugin;
        while (k < std::size(kKeys) && !ini::sameName(line.name, kKeys[k])) ++k;
        if (k == std::size(kKeys)) {
            warn(messages::trf("unknown key %s, ignored", quoted(line.name)));
            return;
        }
        const std::string_view value = *line.value;
        std::uint64_t n = 0;
        switch (k) {
            case kPlugin:
                c.plugin = std::string(value);
                break;
            case kFolder:
                c.folder = std::string(value);
                break;
            case kMaxSize:
                // Megabytes to bytes: 200 becomes 209715200. The upper limit gives 2^40, well
                // within 64 bits.
                if (number(value, 1, 1u << 20, n))
                    c.maxBytes = n << 20;
                else
                    warn(messages::trf("MaxSizeMB takes 1 to 1048576, not %s; kept %d",
                                       quoted(value), defaults.maxBytes >> 20));
                break;
            case kCapture:
                // Replaces the list, so of two Capture lines only the later one counts.
                c.capture = commaList(value);
                break;
            case kPanelSlots:
            case kSoundSlots:
                // The lower limit of 1 keeps 0 free to mean "not stated" for resolveArraySizes.
                if (number(value, 1, 4096, n))
                    (k == kPanelSlots ? c.panelSlots : c.soundSlots) = static_cast<int>(n);
                else
                    warn(messages::trf(
                        "%s takes 1 to 4096, not %s; kept what the plugin's settings "
                        "declare (%d without a declaration)",
                        kKeys[k], quoted(value),
                        k == kPanelSlots ? slot::kMinPanelSize : slot::kMinSoundSize));
                break;
            case kBuffer:
                // The upper limit comes to 2^30 bytes, which fits a 32-bit size_t as well.
                if (number(value, 64, 1u << 20, n))
                    c.bufferBytes = static_cast<std::size_t>(n) << 10;
                else
                    warn(messages::trf("BufferKB takes 64 to 1048576, not %s; kept %d",
                                       quoted(value), defaults.bufferBytes >> 10));
                break;
        }
    });
    // With 25 refused lines the log gets the first ten and then this one, saying 15 more.
    if (unshown > 0)
        c.warnings.push_back(
            messages::trf("atsrec.ini: %d more lines not taken (is it a text file?)", unshown));
    return c;
}

ConfigFile readConfig(const std::filesystem::path& file) {
    ConfigFile out;
    // NC_ only marks the file kind for the template and returns it untranslated.
    const os::DecodedText d =
        os::readTextFile(file, messages::NC_("file kind", "settings file"), os::kToolSettingsLimit);
    if (d.text)
        out.config = parseConfig(*d.text);
    else
        out.error = d.error;
    return out;
}

// Fills the sizes into `c` itself, so a second call would take a filled-in size for one that
// atsrec.ini states.
std::vector<std::string> resolveArraySizes(Config& c, int declaredPanel, int declaredSound) {
    std::vector<std::string> lines;
    const auto resolve = [&](int& stated, int declared, std::string_view key, bool panel) {
        if (stated == 0) {
            stated = declared;
            return;
        }
        // The stated size stands. With 256 stated and 300 declared, slots 256 to 299 go
        // unrecorded, as slots count from 0; a smaller or equal declaration gives no line.
        if (declared > stated)
            lines.push_back(panel ? messages::trf("the plugin's settings declare %d panel slots, "
                                                  "atsrec.ini %s=%d: slots from %d up are not "
                                                  "recorded",
                                                  declared, key, stated, stated)
                                  : messages::trf("the plugin's settings declare %d sound slots, "
                                                  "atsrec.ini %s=%d: slots from %d up are not "
                                                  "recorded",
                                                  declared, key, stated, stated));
    };
    resolve(c.panelSlots, declaredPanel, kKeys[kPanelSlots], true);
    resolve(c.soundSlots, declaredSound, kKeys[kSoundSlots], false);
    return lines;
}

}  // namespace rec
