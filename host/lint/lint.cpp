#include "host/lint/lint.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <span>

#include "abi/keys.h"
#include "host/lint/full_width.h"
#include "host/lint/nearest.h"
#include "ini/encoding.h"
#include "ini/ini.h"
#include "ini/profile_text.h"
#include "po/messages.h"
#include "settings/keys.h"
#include "settings/slot_map.h"

namespace host {
namespace {

using messages::tr;
using messages::trf;

// The longest text the plugin reads of a value.
constexpr std::size_t kTextLimit = ini::kMaxText;

// The table's entry for `name` in `section`, matched as the reader matches.
const SettingKey* keyIn(std::string_view section, std::string_view name) {
    for (const SettingKey& k : kSettingKeys) {
        if (k.section == section && ini::sameName(k.name, name)) return &k;
    }
    return nullptr;
}

// Every section the plugin reads: the key table's, then the slots'.
constexpr std::array<std::string_view, kSettingSections.size() + 2> kSections = [] {
    std::array<std::string_view, kSettingSections.size() + 2> out{};
    for (std::size_t i = 0; i < kSettingSections.size(); ++i) out[i] = kSettingSections[i];
    out[kSettingSections.size()] = slotmap::kPanelSection;
    out[kSettingSections.size() + 1] = slotmap::kSoundSection;
    return out;
}();

std::optional<std::string_view> knownSection(std::string_view name) {
    for (std::string_view s : kSections) {
        if (ini::sameName(s, name)) return s;
    }
    return std::nullopt;
}

// The lint keys every value by its key's name alone, so no two keys of any
// sections may share a name, as the reader compares names.
constexpr bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
static_assert([] {
    std::array<std::string_view, kSettingKeys.size() + slot::kPanel.size() + slot::kSound.size()>
        names{};
    std::size_t n = 0;
    for (const SettingKey& k : kSettingKeys) names[n++] = k.name;
    for (const slot::Info& i : slot::kPanel) names[n++] = i.key;
    for (const slot::Info& i : slot::kSound) names[n++] = i.key;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (sameLetters(names[i], names[j])) return false;
        }
    }
    return true;
}());

bool isSlotSection(std::string_view section) {
    return section == slotmap::kPanelSection || section == slotmap::kSoundSection;
}

// The size key is in both slot sections; the lint knows each by a name of
// its own, with its section, which no key of the table can spell.
constexpr std::string_view kPanelSizeName = "[Panel] Slots";
constexpr std::string_view kSoundSizeName = "[Sound] Slots";
static_assert(kPanelSizeName.substr(1, slotmap::kPanelSection.size()) == slotmap::kPanelSection &&
              kSoundSizeName.substr(1, slotmap::kSoundSection.size()) == slotmap::kSoundSection &&
              kPanelSizeName.substr(kPanelSizeName.size() - slotmap::kSizeKey.size()) ==
                  slotmap::kSizeKey &&
              kSoundSizeName.substr(kSoundSizeName.size() - slotmap::kSizeKey.size()) ==
                  slotmap::kSizeKey);

std::string_view sizeName(std::string_view section) {
    return section == slotmap::kPanelSection ? kPanelSizeName : kSoundSizeName;
}

// "panel" or "sound", as messages name an array.
std::string arrayWord(std::string_view section) {
    return section == slotmap::kPanelSection ? messages::trc("array", "panel")
                                             : messages::trc("array", "sound");
}

std::span<const slot::Info> slotTable(std::string_view section) {
    return section == slotmap::kPanelSection ? std::span<const slot::Info>(slot::kPanel)
                                             : std::span<const slot::Info>(slot::kSound);
}

// The slot table's row `name` names in `section`, matched as the reader matches.
const slot::Info* slotKeyIn(std::string_view section, std::string_view name) {
    if (!isSlotSection(section)) return nullptr;
    for (const slot::Info& i : slotTable(section)) {
        if (ini::sameName(i.key, name)) return &i;
    }
    return nullptr;
}

// Which section other than `section` has a key of this name, for a hint.
std::optional<std::string_view> sectionHolding(std::string_view section, std::string_view name) {
    for (std::string_view other : kSections) {
        if (other == section) continue;
        for (const SettingKey& k : kSettingKeys) {
            if (k.section == other && ini::sameName(k.name, name)) return other;
        }
        if (slotKeyIn(other, name) != nullptr) return other;
    }
    return std::nullopt;
}

std::vector<std::string_view> namesIn(std::string_view section) {
    std::vector<std::string_view> out;
    for (const SettingKey& k : kSettingKeys) {
        if (k.section == section) out.push_back(k.name);
    }
    if (isSlotSection(section)) {
        out.push_back(slotmap::kSizeKey);
        for (const slot::Info& i : slotTable(section)) out.push_back(i.key);
    }
    return out;
}

std::string sectionList() {
    std::string out;
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        const std::string section = "[" + std::string(kSections[i]) + "]";
        out = i == 0                      ? section
              : i + 1 == kSections.size() ? trf("%s and %s", out, section)
                                          : trf("%s, %s", out, section);
    }
    return out;
}

// A ';' inside a value is part of it: the reader takes comments only on lines
// of their own.
std::string commentHint(std::string_view value) {
    if (value.find(';') == std::string_view::npos) return "";
    return tr(
        " (the plugin reads everything after '=' as the value, the \";\" comment included: "
        "a comment needs a line of its own)");
}

// The value as it would be without an inline comment.
std::string_view beforeComment(std::string_view value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

// What pressing one key bound to two commands does, each command known by
// the Settings field the plugin's key handling reads; the plugin runs the
// checks in the order close, left, right, mode, re-open.
std::string collisionEffect(const SettingKey& a, const SettingKey& b) {
    using Field = std::string Settings::*;
    auto is = [&](Field x, Field y) {
        return (a.textField == x && b.textField == y) || (a.textField == y && b.textField == x);
    };
    constexpr Field DoorL = &Settings::DoorL, DoorR = &Settings::DoorR, DoorC = &Settings::DoorC,
                    DoorCar = &Settings::DoorCar, ReOpen = &Settings::ReOpen;
    if (is(DoorL, DoorR))
        return tr(
            "it releases only the left side: the right release then finds the left switch on");
    if (is(DoorC, DoorL) || is(DoorC, DoorR)) {
        return tr(
            "it works as a toggle: with the doors shut the close is refused and the side is "
            "released; "
            "while released the close is accepted and the release refused");
    }
    if (is(DoorCar, DoorL) || is(DoorCar, DoorR)) {
        return tr(
            "every release also switches the door-car mode, since the mode switch still finds "
            "no side released");
    }
    if (is(DoorCar, DoorC))
        return tr("with the doors shut it switches the door-car mode; while released it closes");
    if (is(ReOpen, DoorC))
        return tr(
            "during a closing it re-opens (the close is refused then), so one key closes and "
            "re-opens");
    if (is(ReOpen, DoorCar))
        return tr(
            "during a closing it re-opens; with the doors shut it switches the door-car mode");
    return tr("during a closing it re-opens; at rest with the doors shut it releases the side");
}

// Whether `text` is UTF-8 throughout (well-formed sequences, no overlong
// forms), so that bytes beyond ASCII in it are characters of UTF-8.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80                ? 1
                              : c >= 0xC2 && c < 0xE0 ? 2
                              : c >= 0xE0 && c < 0xF0 ? 3
                              : c >= 0xF0 && c < 0xF5 ? 4
                                                      : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        if (n == 3 && c == 0xE0 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
        if (n == 4 && c == 0xF0 && static_cast<unsigned char>(text[i + 1]) < 0x90) return false;
        i += n;
    }
    return true;
}

// "UTF-16 LE" or "UTF-16 BE" for a file without a mark that holds UTF-16
// text: a zero in every other byte where ASCII stands (the first line, at
// least), none in the others; nullptr otherwise.
const char* unmarkedUtf16(std::string_view text) {
    if (text.size() < 4) return nullptr;
    std::size_t zeros[2] = {0, 0};
    const std::size_t n = std::min<std::size_t>(text.size() & ~std::size_t{1}, 512);
    for (std::size_t i = 0; i < n; ++i) zeros[i % 2] += text[i] == '\0' ? 1 : 0;
    const std::size_t pairs = n / 2;
    // Most characters of a settings file are ASCII: their high byte is zero.
    if (zeros[1] * 4 >= pairs * 3 && zeros[0] == 0) return "UTF-16 LE";
    if (zeros[0] * 4 >= pairs * 3 && zeros[1] == 0) return "UTF-16 BE";
    return nullptr;
}

// A sign at most, then decimal digits only.
bool plainDecimal(std::string_view value) {
    if (!value.empty() && (value[0] == '-' || value[0] == '+')) value.remove_prefix(1);
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `bytes` as text in the reading's code page: each character that decodes
// alone as its UTF-8, a byte that starts none as "\xNN". A character of an
// ANSI code page is one or two bytes.
std::string readInCodePage(std::string_view bytes, const AnsiReading& ansi) {
    if (auto whole = ansi.decode(bytes)) return *whole;
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 1;
        std::optional<std::string> one = ansi.decode(bytes.substr(i, 1));
        if (!one && i + 2 <= bytes.size()) {
            n = 2;
            one = ansi.decode(bytes.substr(i, 2));
        }
        if (one) {
            out += *one;
            i += n;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bytes[i]));
        out += hex;
        ++i;
    }
    return out;
}

class Linter {
public:
    // The text as the plugin's reader sees it: a UTF-16 file in UTF-8.
    explicit Linter(std::string_view file, const AnsiReading* ansi = nullptr)
        : encoding_(ini::encodingOf(file)),
          text_(ini::decode(file)),
          fileBytes_(file.size()),
          ansi_(encoding_ == ini::Encoding::bytes ? ansi : nullptr) {}
    std::vector<LintFinding> run();
    // Canonical key -> the value judged, for every key the file sets.
    const std::map<std::string_view, std::string>& values() const { return values_; }
    const std::map<std::string_view, int>& lines() const { return keySeen_; }

private:
    void add(LintFinding::Severity s, int line, std::string m) {
        if (findings_.size() >= kListedFindings) {
            ++unlisted_[s];
            return;
        }
        findings_.push_back({s, line, std::move(m)});
    }
    void line(const ini::Line& l);
    // The author's text as a finding quotes it: read in the code page of a
    // file that is ANSI text, else as it is.
    std::string shown(std::string_view text) const {
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ansi_ == nullptr || ascii) return std::string(text);
        if (!ansi_->decode) {
            bytesShown_ = true;
            return std::string(text);
        }
        decodedShown_ = true;
        return readInCodePage(text, *ansi_);
    }
    std::string q(std::string_view s) const { return "\"" + shown(s) + "\""; }
    // A name or value typed in full-width forms: Shift_JIS is recognised only
    // in a file read byte by byte.
    std::optional<FullWidthFold> folded(std::string_view text) const {
        return foldFullWidth(text, encoding_ == ini::Encoding::bytes);
    }
    // "; it is the full-width form of X, ..." when `text` folds to a value
    // `fits`, else empty.
    template <class Fits>
    std::string fullWidthValue(std::string_view text, Fits fits) const {
        const auto fold = folded(text);
        return fold && fits(fold->ascii) ? tr("; ") + fullWidthHint(*fold, fold->ascii) : "";
    }
    // The fold of `text` when it is a section header the plugin reads.
    std::optional<FullWidthFold> foldedSection(std::string_view text) const {
        auto fold = folded(text);
        if (!fold || fold->ascii.size() < 2 || fold->ascii.front() != '[' ||
            fold->ascii.back() != ']')
            return std::nullopt;
        std::string_view inner = std::string_view(fold->ascii).substr(1, fold->ascii.size() - 2);
        while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\t'))
            inner.remove_prefix(1);
        while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t'))
            inner.remove_suffix(1);
        if (!knownSection(inner)) return std::nullopt;
        return fold;
    }
    // Whether the reader finds `name` in the current section.
    bool knownHere(std::string_view name) const {
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        return keyIn(section_, name) != nullptr || slotKeyIn(section_, name) != nullptr ||
               (isSlotSection(section_) && ini::sameName(slotmap::kSizeKey, name));
    }
    void integer(int line, const SettingKey& key, std::string_view value);
    void binding(int line, const SettingKey& key, std::string_view value);
    void slotNumber(int line, const slot::Info& row, std::string_view value);
    void arraySize(int line, std::string_view section, std::string_view value);
    void slotBounds(std::string_view section);
    void collisions();
    void slotCollisions(std::string_view section);

    enum class In { nothing, known, ignored };
    In in_ = In::nothing;
    std::string_view section_;                     // the known section the lines are in
    std::map<std::string_view, int> sectionSeen_;  // canonical section -> line of its header
    std::map<std::string_view, int> keySeen_;      // canonical key -> line
    std::map<std::string_view, std::string> values_;

    ini::Encoding encoding_;
    std::string text_;
    std::size_t fileBytes_;
    const AnsiReading* ansi_;
    // Whether a finding quoted text beyond ASCII read in the code page, or
    // left as bytes for want of one.
    mutable bool decodedShown_ = false;
    mutable bool bytesShown_ = false;
    std::vector<LintFinding> findings_;
    int unlisted_[3] = {};
};

void Linter::integer(int line, const SettingKey& k, std::string_view value) {
    const std::string_view key = k.name;
    if (value.empty()) {
        add(LintFinding::warning, line,
            trf("%s is empty: the plugin keeps the value it had (the default, or ./ATS.ini's)",
                key));
        return;
    }
    const std::int32_t read = ini::parseInt(value);
    std::string_view digits = value;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (!plainDecimal(value)) {
        add(LintFinding::error, line,
            trf("%s = %s is not a plain decimal integer: the plugin reads it as %d", key, q(value),
                read) +
                fullWidthValue(value, plainDecimal) + commentHint(value));
        return;
    }
    if (value.size() > ini::kIntDigits) {
        add(LintFinding::error, line,
            trf("%1$s = %2$s is longer than %3$d characters: the plugin reads only the first %3$d, "
                "which give %4$d",
                key, value, ini::kIntDigits, read));
        return;
    }
    // The plugin's reader wraps at 32 bits; say so when that changes the value.
    std::int64_t exact = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    if (value[0] == '-') exact = -exact;
    if (ec != std::errc() || exact != read) {
        add(LintFinding::error, line,
            trf("%s = %s does not fit in 32 bits: the plugin reads it as %d", key, value, read));
        return;
    }
    if (k.check.kind == SettingCheck::positive && read <= 0) {
        add(LintFinding::warning, line, trf("%s %d: %s", key, read, tr(k.check.says)));
    }
    if (k.check.kind == SettingCheck::flag && read != 0 && read != 1) {
        add(LintFinding::note, line, trf("%s %d counts as on (any value but 0 does)", key, read));
    }
}

void Linter::binding(int line, const SettingKey& k, std::string_view value) {
    const std::string_view key = k.name;
    if (value.size() > kTextLimit) {
        add(LintFinding::error, line,
            trf("%s is %d characters long: the plugin reads only the first %d", key, value.size(),
                kTextLimit));
        value = value.substr(0, kTextLimit);
    }
    if (value.empty()) {
        add(LintFinding::warning, line,
            trf("%s is empty: the %s key does nothing", key, tr(k.purpose)));
        return;
    }
    if (keyCodeOf(value) != kNoKey) return;
    // What the author meant: the key before an inline comment, else the
    // nearest key name to what is there without one.
    const std::string_view before = beforeComment(value);
    const auto fold = folded(before);
    const bool wide = fold && keyCodeOf(fold->ascii) != kNoKey;
    const std::string hint = wide                          ? fold->ascii
                             : keyCodeOf(before) != kNoKey ? std::string(before)
                                                           : nearestName(before, kKeyNames);
    const std::string mean = wide           ? trf(": %s", fullWidthHint(*fold, fold->ascii))
                             : hint.empty() ? ""
                                            : trf(": did you mean %s?", q(hint));
    if (k.check.kind == SettingCheck::optionalBinding) {
        // A name far from every key (or the default, which names none) turns
        // the feature off on purpose; one that misses a key turns it off by
        // mistake, and nothing in the train says so.
        if (hint.empty() || before == k.textDefault) {
            add(LintFinding::note, line,
                trf("%s = %s names no key: %s is off", key, q(value), tr(k.check.says)) +
                    commentHint(value));
        } else {
            add(LintFinding::warning, line,
                trf("%s = %s names no key, so %s is off", key, q(value), tr(k.check.says)) + mean +
                    commentHint(value));
        }
        return;
    }
    add(LintFinding::error, line,
        trf("%s = %s is not a key name, so the %s key does nothing", key, q(value), tr(k.purpose)) +
            (mean.empty() ? tr(" (key names: S, A1, A2, B1, B2, C1, C2, D to L)") : mean) +
            commentHint(value));
}

// The value's form; whether it is below the array's size in effect is
// slotBounds', once the whole file (its Slots line too) is read.
void Linter::slotNumber(int line, const slot::Info& row, std::string_view value) {
    if (slotmap::slotValue(value, slot::kMaxArraySize)) return;
    const std::string key(row.key);
    const std::string stays = trf(": the plugin writes it to its default slot %d", row.slot);
    if (value.empty()) {
        add(LintFinding::warning, line, trf("%s is empty", key) + stays);
        return;
    }
    std::string_view digits = value;
    if (digits.front() == '-') digits.remove_prefix(1);
    const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    if (number) {
        add(LintFinding::error, line,
            trf("%s = %s is out of range (a slot is 0 to %d, or -1 for none)", key, value,
                slotmap::kHighest) +
                stays);
        return;
    }
    const auto slotNumber = [](std::string_view v) {
        return slotmap::slotValue(v, slot::kMaxArraySize).has_value();
    };
    add(LintFinding::error, line,
        trf("%s = %s is not a slot number", key, q(value)) + stays +
            fullWidthValue(value, slotNumber) + commentHint(value));
}

// A declaration of the host's array size: the plugin takes the least for
// anything but a size from the least to the largest.
void Linter::arraySize(int line, std::string_view section, std::string_view value) {
    const std::string name(sizeName(section));
    const int least = slotmap::leastSize(section);
    const std::string takes = trf(
        ": the plugin takes the %s array to hold the least every host gives, %d slots (0 to %d)",
        arrayWord(section), least, least - 1);
    if (value.empty()) {
        add(LintFinding::warning, line, trf("%s is empty", name) + takes);
        return;
    }
    if (const std::optional<int> size = slotmap::sizeValue(value, section)) {
        if (*size > least) {
            add(LintFinding::note, line,
                trf("%1$s = %2$d declares that the host's %3$s array holds %2$d slots: a host "
                    "with fewer makes the simulator crash when a meaning is on a slot from %4$d up",
                    name, *size, arrayWord(section), least));
        }
        return;
    }
    add(LintFinding::error, line,
        trf("%s = %s is not an array size (a whole number from %d, the least every host gives, "
            "to %d)",
            name, q(value), least, slot::kMaxArraySize) +
            takes +
            fullWidthValue(
                value,
                [&](std::string_view v) { return slotmap::sizeValue(v, section).has_value(); }) +
            commentHint(value));
}

// Each slot number at or past the array's size in effect: the plugin never
// writes past the least array the interface promises unless the file
// declares a larger one.
void Linter::slotBounds(std::string_view section) {
    const slotmap::SlotMap map = slotMapOf(values_);
    const int size = section == slotmap::kPanelSection ? map.panelSize : map.soundSize;
    const bool declared = size > slotmap::leastSize(section);
    for (const slot::Info& row : slotTable(section)) {
        const auto it = values_.find(row.key);
        if (it == values_.end()) continue;
        const std::optional<int> chosen = slotmap::slotValue(it->second, slot::kMaxArraySize);
        if (!chosen || *chosen < size) continue;
        const std::string how =
            declared ? trf("%s = %d declares no more", sizeName(section), size)
                     : trf("every host gives at least %d slots; for a host known to give more, "
                           "declare it with Slots=N in [%s] (up to %d)",
                           size, section, slot::kMaxArraySize);
        add(LintFinding::error, keySeen_.at(row.key),
            trf("%s = %d is past the %s array (slots 0 to %d): the plugin writes it to its default "
                "slot %d; %s",
                row.key, *chosen, arrayWord(section), size - 1, row.slot, how));
    }
}

// A moved meaning that the plugin sends back to its default slot because
// another meaning has its slot.
void Linter::slotCollisions(std::string_view section) {
    const auto given = [this](std::string_view key) -> std::optional<std::string> {
        const auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    };
    const slotmap::SlotMap map = slotMapOf(values_);
    const auto table = slotTable(section);
    const auto& resolved = section == slotmap::kPanelSection
                               ? std::span<const std::int16_t>(map.panel)
                               : std::span<const std::int16_t>(map.sound);
    const int size = section == slotmap::kPanelSection ? map.panelSize : map.soundSize;
    std::vector<std::optional<int>> chosen;
    for (const slot::Info& row : table) {
        const auto text = given(row.key);
        chosen.push_back(text ? slotmap::slotValue(*text, size) : std::nullopt);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!chosen[i] || *chosen[i] == resolved[i]) continue;
        std::vector<std::string_view> others;
        for (std::size_t j = 0; j < table.size(); ++j) {
            if (j != i && (chosen[j] == chosen[i] || resolved[j] == *chosen[i]))
                others.push_back(table[j].key);
        }
        std::string list;
        for (std::size_t k = 0; k < others.size(); ++k)
            list = k == 0                   ? std::string(others[k])
                   : k + 1 == others.size() ? trf("%s and %s", list, others[k])
                                            : trf("%s, %s", list, others[k]);
        add(LintFinding::warning, keySeen_.at(table[i].key),
            messages::trnf("%1$s = %2$d: %3$s takes slot %2$d too, so the plugin writes %1$s to "
                           "its default slot %4$d (two meanings never share a slot)",
                           "%1$s = %2$d: %3$s take slot %2$d too, so the plugin writes %1$s to "
                           "its default slot %4$d (two meanings never share a slot)",
                           static_cast<std::int64_t>(others.size()), table[i].key, *chosen[i], list,
                           table[i].slot));
    }
}

void Linter::collisions() {
    std::map<std::int32_t, std::vector<const SettingKey*>> byKey;
    bool anyDefault = false;
    for (const SettingKey& k : kSettingKeys) {
        if (k.isInt) continue;
        const auto it = values_.find(k.name);
        const bool inFile = it != values_.end();
        const std::string value =
            inFile ? it->second.substr(0, kTextLimit) : std::string(k.textDefault);
        const std::int32_t code = keyCodeOf(value);
        if (code == kNoKey) continue;
        byKey[code].push_back(&k);
        anyDefault = anyDefault || !inFile;
    }
    for (const auto& [code, keys] : byKey) {
        if (keys.size() < 2) continue;
        int line = 0;
        std::string list;
        for (const SettingKey* k : keys) {
            if (values_.count(k->name) != 0) line = std::max(line, keySeen_.at(k->name));
            list = list.empty() ? std::string(k->name) : trf("%s and %s", list, k->name);
        }
        std::string effect =
            keys.size() == 2
                ? collisionEffect(*keys[0], *keys[1])
                : tr("each press runs close, release left, release right, mode and re-open "
                     "checks in that order, each seeing what the earlier ones changed");
        const std::string why = line == 0    ? tr(" (by default)")
                                : anyDefault ? tr(" (with the defaults for keys not in this file)")
                                             : std::string();
        add(LintFinding::warning, line,
            keys.size() == 2
                ? trf("%s are both bound to key %s%s: %s", list, keyNameOf(code), why, effect)
                : trf("%s are all bound to key %s%s: %s", list, keyNameOf(code), why, effect));
    }
}

void Linter::line(const ini::Line& l) {
    switch (l.kind) {
        case ini::Kind::blank:
        case ini::Kind::comment:
            return;
        case ini::Kind::other: {
            const auto header = foldedSection(l.text);
            add(LintFinding::warning, l.number,
                tr("section header without ']' is not a section: the line is ignored") +
                    (header ? tr("; ") + fullWidthHint(*header, header->ascii) : std::string()));
            return;
        }
        case ini::Kind::section: {
            const auto canonical = knownSection(l.name);
            if (!canonical) {
                const std::string hint = nearestName(l.name, kSections);
                const bool proxy = ini::sameName(l.name, "atsrec");
                const auto fold = folded(l.name);
                if (fold && knownSection(fold->ascii)) {
                    add(LintFinding::error, l.number,
                        trf("unknown section [%s]: %s", shown(l.name),
                            fullWidthHint(*fold, "[" + fold->ascii + "]")));
                    in_ = In::ignored;
                    return;
                }
                add(LintFinding::error, l.number,
                    trf("unknown section [%s]: the plugin reads only %s", shown(l.name),
                        sectionList()) +
                        (proxy ? tr("; [atsrec] is the recording proxy's, in its atsrec.ini "
                                    "(atshost run --record writes one)")
                         : hint.empty() ? ""
                                        : trf("; did you mean [%s]?", hint)));
                in_ = In::ignored;
                return;
            }
            if (const auto seen = sectionSeen_.find(*canonical); seen != sectionSeen_.end()) {
                add(LintFinding::warning, l.number,
                    trf("second [%s] section (the first is on line %d): only the first is read, "
                        "everything in this one is ignored",
                        *canonical, seen->second));
                in_ = In::ignored;
                return;
            }
            sectionSeen_[*canonical] = l.number;
            section_ = *canonical;
            in_ = In::known;
            return;
        }
        case ini::Kind::key:
            break;
    }
    if (!l.name.empty() && l.name.front() == '#') {
        add(LintFinding::warning, l.number,
            l.value ? tr("'#' does not start a comment for the plugin (use ';'): the line is read "
                         "as a key")
                    : tr("'#' does not start a comment for the plugin (use ';'): the line is read "
                         "as nothing"));
        if (!l.value) return;
    }
    // A header in full-width brackets is a line without '=' to the plugin,
    // wherever it stands; its author meant a section to begin there.
    if (!l.value) {
        if (const auto header = foldedSection(l.name)) {
            add(LintFinding::error, l.number,
                trf("%s is not a section header: %s", q(l.name),
                    fullWidthHint(*header, header->ascii)));
            return;
        }
    }
    if (in_ == In::ignored) return;
    if (in_ == In::nothing) {
        add(LintFinding::warning, l.number, tr("line before any section header: ignored"));
        return;
    }
    const SettingKey* key = keyIn(section_, l.name);
    const slot::Info* slotKey = slotKeyIn(section_, l.name);
    const bool sizeKey = isSlotSection(section_) && ini::sameName(slotmap::kSizeKey, l.name);
    const std::string_view name = key != nullptr       ? key->name
                                  : slotKey != nullptr ? slotKey->key
                                  : sizeKey            ? sizeName(section_)
                                                       : std::string_view();
    if (!l.value) {
        if (!name.empty() && keySeen_.count(name) == 0) {
            // The reader stops at the first line of the name, '=' or not.
            keySeen_[name] = l.number;
            add(LintFinding::warning, l.number,
                trf("%1$s has no '=': the plugin keeps the value it had, and reads no later %1$s "
                    "line",
                    name));
            return;
        }
        // A key line with a full-width '=' is one name to the plugin.
        if (const auto fold = folded(l.name)) {
            const std::size_t eq = fold->ascii.find('=');
            if (eq != std::string::npos && knownHere(fold->ascii.substr(0, eq))) {
                add(LintFinding::error, l.number,
                    trf("%s has no '=': %s", q(l.name), fullWidthHint(*fold, fold->ascii)));
                return;
            }
        }
        add(LintFinding::warning, l.number, trf("%s has no '=': the line is ignored", q(l.name)));
        return;
    }
    if (name.empty()) {
        if (const auto fold = folded(l.name)) {
            const auto elsewhere = sectionHolding(section_, fold->ascii);
            if (knownHere(fold->ascii) || elsewhere) {
                add(LintFinding::error, l.number,
                    trf("unknown key %s in [%s]: %s", q(l.name), section_,
                        fullWidthHint(*fold, fold->ascii)) +
                        (elsewhere ? trf("; %s belongs in [%s]", fold->ascii, *elsewhere) : ""));
                return;
            }
        }
        std::string hint;
        if (const auto elsewhere = sectionHolding(section_, l.name)) {
            hint = trf("; %s belongs in [%s]", l.name, *elsewhere);
        } else {
            const std::vector<std::string> near = nearestNames(l.name, namesIn(section_));
            std::string names;
            for (std::size_t i = 0; i < near.size(); ++i)
                names = i == 0 ? q(near[i]) : trf("%s or %s", names, q(near[i]));
            if (!near.empty()) hint = trf("; did you mean %s?", names);
        }
        add(LintFinding::error, l.number,
            trf("unknown key %s in [%s]: the plugin ignores it", q(l.name), section_) + hint);
        return;
    }
    if (const auto seen = keySeen_.find(name); seen != keySeen_.end()) {
        add(LintFinding::warning, l.number,
            trf("duplicate %s (first on line %d): only the first is read", name, seen->second));
        return;
    }
    keySeen_[name] = l.number;
    values_[name] = std::string(*l.value);
    // The scanner's value is exactly what the plugin's reader returns: this is
    // the first key of its name in the first section of its name.
    if (sizeKey)
        arraySize(l.number, section_, *l.value);
    else if (slotKey != nullptr)
        slotNumber(l.number, *slotKey, *l.value);
    else if (key->isInt)
        integer(l.number, *key, *l.value);
    else
        binding(l.number, *key, *l.value);
}

std::vector<LintFinding> Linter::run() {
    // The plugin takes no file above its limit: none of the lines below count.
    if (fileBytes_ > ini::kMaxFileBytes) {
        add(LintFinding::error, 0,
            trf("the file is %d bytes, more than the plugin reads (at most %d KiB, %d bytes): it "
                "reads no key of it and never rewrites it, so the values in effect before it (the "
                "defaults) hold",
                fileBytes_, ini::kMaxFileBytes >> 10, ini::kMaxFileBytes));
    }
    // A UTF-16 file is named, so that its author knows it was read as UTF-16
    // and not byte by byte. A UTF-8 mark matters only to characters beyond
    // ASCII that the plugin gets, in the ANSI code page: in section names,
    // key names and values, never in a comment, which it does not read.
    const bool utf16 = encoding_ == ini::Encoding::utf16le || encoding_ == ini::Encoding::utf16be;
    bool beyondAscii = false;
    ini::scan(text_, [&beyondAscii](const ini::Line& l) {
        if (l.kind != ini::Kind::section && l.kind != ini::Kind::key) return;
        for (const std::string_view read : {l.name, l.value.value_or(std::string_view())}) {
            beyondAscii = beyondAscii || std::any_of(read.begin(), read.end(), [](char c) {
                              return static_cast<unsigned char>(c) >= 0x80;
                          });
        }
    });
    if (utf16 || (encoding_ == ini::Encoding::utf8 && beyondAscii)) {
        add(LintFinding::note, 0,
            beyondAscii
                ? trf("the file is in %s (it starts with that byte-order mark); the plugin gets "
                      "its characters beyond ASCII in the ANSI code page",
                      ini::encodingName(encoding_))
                : trf("the file is in %s (it starts with that byte-order mark), and the plugin "
                      "reads it so",
                      ini::encodingName(encoding_)));
    }
    // UTF-16 without a mark is read byte by byte: every other byte is a zero
    // and, as a rule, no line holds a key the plugin can find. Its lines as
    // bytes would then only be noise at line numbers that are not the file's.
    // A file only partly so (ASCII lines after the wide ones) does give the
    // plugin the keys on those lines, and they are judged as usual.
    const char* unmarked = encoding_ == ini::Encoding::bytes ? unmarkedUtf16(text_) : nullptr;
    // UTF-8 without a mark reads byte by byte like ANSI: its characters
    // beyond ASCII reach the plugin as their bytes, in the ANSI code page.
    if (!unmarked && encoding_ == ini::Encoding::bytes && beyondAscii && validUtf8(text_)) {
        add(LintFinding::note, 0,
            tr("the file is in UTF-8 without a byte-order mark, which the plugin reads byte by "
               "byte: it gets its characters beyond ASCII as their bytes in the ANSI code page"));
    }
    const std::size_t before = findings_.size();
    ini::scan(text_, [this](const ini::Line& l) { line(l); });
    if (unmarked) {
        const std::string advice =
            tr("; save it as ANSI, or as UTF-16 with a byte-order mark (Notepad's \"Unicode\")");
        const std::string head =
            trf("the file is in %s without a byte-order mark: the plugin reads it byte by byte",
                unmarked);
        if (values_.empty()) {
            findings_.resize(before);
            std::fill(std::begin(unlisted_), std::end(unlisted_), 0);
            add(LintFinding::error, 0,
                head + tr(" and finds no key in it, so every value is its default") + advice);
            return findings_;
        }
        add(LintFinding::error, 0,
            head +
                tr(" and finds only the keys on its lines of one byte per character, judged "
                   "below; every other value is its default") +
                advice);
    }
    collisions();
    slotBounds(slotmap::kPanelSection);
    slotBounds(slotmap::kSoundSection);
    slotCollisions(slotmap::kPanelSection);
    slotCollisions(slotmap::kSoundSection);
    // How the text quoted above was read, when it was more than ASCII.
    if (decodedShown_)
        add(LintFinding::note, 0,
            trf("the file is not UTF-8 and starts with no byte-order mark: its text is quoted as "
                "read in %s, as a Windows of that ANSI code page reads it",
                ansi_->name));
    else if (bytesShown_)
        add(LintFinding::note, 0,
            trf("the file is not UTF-8 and starts with no byte-order mark: its bytes beyond ASCII "
                "are quoted as \\xNN, no code page being given%s",
                ansi_->name));
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
    for (const auto s : {LintFinding::error, LintFinding::warning, LintFinding::note}) {
        const int n = unlisted_[s];
        if (n == 0) continue;
        const std::string more =
            s == LintFinding::error
                ? messages::trnf("%d more error after the first %d findings, not listed",
                                 "%d more errors after the first %d findings, not listed", n, n,
                                 kListedFindings)
            : s == LintFinding::warning
                ? messages::trnf("%d more warning after the first %d findings, not listed",
                                 "%d more warnings after the first %d findings, not listed", n, n,
                                 kListedFindings)
                : messages::trnf("%d more note after the first %d findings, not listed",
                                 "%d more notes after the first %d findings, not listed", n, n,
                                 kListedFindings);
        findings_.push_back({s, 0, more, n});
    }
    return findings_;
}

}  // namespace

std::vector<LintFinding> lintSettings(std::string_view text, const AnsiReading* ansi) {
    return Linter(text, ansi).run();
}

const char* severityName(LintFinding::Severity severity) {
    // Machine words, which the desk cab reads too; lint's output translates
    // them where it shows them.
    static constexpr const char* names[] = {messages::NC_("severity", "error"),
                                            messages::NC_("severity", "warning"),
                                            messages::NC_("severity", "note")};
    return names[severity];
}

std::map<std::string_view, std::string> lintedValues(std::string_view text) {
    Linter linter(text);
    linter.run();
    return linter.values();
}

slotmap::SlotMap slotMapOf(const std::map<std::string_view, std::string>& values) {
    // The slot keys are unique over both sections, so a key finds its value;
    // the size key goes by its section's name for it.
    return slotmap::resolveSlotMap([&](std::string_view section, std::string_view key) {
        const auto it = values.find(key == slotmap::kSizeKey ? sizeName(section) : key);
        return it == values.end() ? std::string() : it->second;
    });
}

std::map<std::string_view, int> lintedLines(std::string_view text) {
    Linter linter(text);
    linter.run();
    return linter.lines();
}

}  // namespace host
