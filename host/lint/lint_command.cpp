/*
 * Lints one settings file and prints its findings, one to a line, with a closing tally. The slots
 * other plugins use are gathered first, from --slots and then --against, so a bad list or an
 * unreadable second file ends the run before any linting. Overlaps with those slots join the
 * lint's own findings as warnings. The result is 2 when a file cannot be read, 1 when there are
 * errors, else 0.
 */
#include <algorithm>
#include <iostream>
#include <vector>

#include "host/commands.h"
#include "host/lint/ansi_reading.h"
#include "host/lint/lint.h"
#include "host/lint/slot_overlap.h"
#include "host/options.h"
#include "host/report/clean_text.h"
#include "os/input_file.h"
#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {

int handlers::lint(const ParsedArgs& parsed) {
    const std::string& file = parsed.positional[0];
    const unsigned codePage = codePageOf(parsed);
    const os::InputFile text =
        os::readInputFile(os::pathFromUtf8(file), messages::NC_("file kind", "settings file"));
    if (!text.bytes) {
        std::cerr << printable(text.error) << "\n";
        return 2;
    }
    // The slots the vehicle already uses, when the author says which.
    UsedSlots used;
    // Each --slots list is parsed by itself, so each must name its array anew, while all of them
    // add to the same `used`.
    for (const std::string& list : parsed.values.count("--slots") != 0
                                       ? parsed.values.at("--slots")
                                       : std::vector<std::string>()) {
        if (const auto error = addSlotList(list, used))
            throw UsageError(messages::trf("--slots: %s", *error));
    }
    // Comes after --slots because the first user recorded for a slot stays: a slot given both ways
    // is reported as the list's.
    if (parsed.has("--against")) {
        const std::string other = parsed.value("--against");
        const os::InputFile otherText =
            os::readInputFile(os::pathFromUtf8(other), messages::NC_("file kind", "settings file"));
        if (!otherText.bytes) {
            std::cerr << printable(otherText.error) << "\n";
            return 2;
        }
        std::cout << printable(addSlotsOf(*otherText.bytes, other, used)) << "\n";
    }
    const std::optional<AnsiReading> ansi = ansiReadingOf(*text.bytes, codePage);
    std::vector<LintFinding> findings = lintSettings(*text.bytes, ansi ? &*ansi : nullptr);
    if (!used.panel.empty() || !used.sound.empty()) {
        for (LintFinding& f : slotOverlaps(*text.bytes, used)) findings.push_back(std::move(f));
        std::stable_sort(
            findings.begin(), findings.end(),
            [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
    }
    int counts[3] = {};
    for (const LintFinding& f : findings) {
        // Severity is the index, so the tally below relies on the enum's order: error 0, warning
        // 1, note 2. A finding that stands for 40 unlisted warnings adds 40 to counts[1], not 1.
        counts[f.severity] += f.count;
        std::cout << printable(file) << (f.line > 0 ? ":" + std::to_string(f.line) : std::string())
                  << ": " << messages::trc("severity", severityName(f.severity)) << ": "
                  << printable(f.message) << "\n";
    }
    std::cout << printable(file) << ": "
              << messages::trf("%s, %s, %s",
                               messages::trnf("%d error", "%d errors", counts[0], counts[0]),
                               messages::trnf("%d warning", "%d warnings", counts[1], counts[1]),
                               messages::trnf("%d note", "%d notes", counts[2], counts[2]))
              << "\n";
    return counts[0] > 0 ? 1 : 0;
}

}  // namespace host
