// Checks a settings file as the plugin will read it: the same INI scanner and
// key table, so a value is judged by what the plugin would make of it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/slot_map.h"

namespace host {

struct LintFinding {
    enum Severity { error, warning, note } severity = error;
    int line = 0;  // 0 for the file as a whole
    std::string message;
    int count = 1;  // more for the line that stands for the findings not listed
};

// At most this many findings are listed; the rest of each severity are
// counted in one finding at the end, so a huge file of bad lines costs no
// more memory than its text.
inline constexpr std::size_t kListedFindings = 1000;

// How findings show the author's text of a file that is neither UTF-8 nor
// marked with a byte-order mark: the plugin compares its bytes, but a person
// reads them as text in an ANSI code page, as the author's Windows does.
struct AnsiReading {
    // The code page as a note names it ("Shift_JIS (code page 932)"); when
    // there is none to read in, what the note advises instead.
    std::string name;
    // The UTF-8 of bytes that are text in the code page, nothing for bytes
    // that are not; empty when the desk has no code page to read in.
    std::function<std::optional<std::string>(std::string_view)> decode;
};

// Without a reading, such text is quoted as its bytes (the caller shows them
// as "\xNN"); with one, decoded where it decodes, and a note says how.
std::vector<LintFinding> lintSettings(std::string_view text, const AnsiReading* ansi = nullptr);

// "error", "warning" or "note".
const char* severityName(LintFinding::Severity severity);

// The value the lint judged for each key of the table the file sets, by the
// key's canonical name ("[Panel] Slots" and "[Sound] Slots" for the size key
// of either slot section): what the plugin's reader returns for it.
std::map<std::string_view, std::string> lintedValues(std::string_view text);

// The panel and sound slots the plugin takes from `values` (as lintedValues
// gives them): the values of one file, with nothing from an earlier one.
slotmap::SlotMap slotMapOf(const std::map<std::string_view, std::string>& values);

// The line of each key of the table the file sets, by the same names.
std::map<std::string_view, int> lintedLines(std::string_view text);

}  // namespace host
