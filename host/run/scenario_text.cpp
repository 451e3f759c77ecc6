/*
 * Cuts scenario lines into words, turns words into typed values, and writes values back in forms
 * the same readers accept. splitWords cuts a line, verbNamed looks up a statement word, and the
 * parse functions read the rest. parseTime and parseSpeed strip a unit and share parseReal, while
 * parseValue tries its fixed words before it hands a number to parseInt32. The parse functions
 * refuse bad input by throwing ScenarioError with the word shortened by shownWord. No state is
 * kept between calls.
 */
#include "host/run/scenario_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "abi/slots.h"
#include "po/messages.h"

namespace host {

// The index in kVerbWords is the enumerator's value because one macro list generates both: "step"
// is at index 1, which is Verb::step.
std::optional<Verb> verbNamed(std::string_view word) {
    const auto it = std::find(kVerbWords.begin(), kVerbWords.end(), word);
    if (it == kVerbWords.end()) return std::nullopt;
    return static_cast<Verb>(it - kVerbWords.begin());
}

namespace {

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && space(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        // A quote is special only where a word starts: ab"c d" splits into ab"c and d". Nothing
        // need follow the closing quote, so "a"b gives the two words a and b, and "" gives an
        // empty word.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                throw ScenarioError{messages::tr("unterminated quoted text")};
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && !space(line[i])) ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

bool sayable(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control characters, which would refuse UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        return c == '"' || (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

std::string quoteWord(std::string_view text) {
    // An empty text needs its quotes, or splitWords would find no word there at all.
    const bool plain = !text.empty() && std::none_of(text.begin(), text.end(),
                                                     [](char c) { return space(c) || c == '#'; });
    return plain ? std::string(text) : "\"" + std::string(text) + "\"";
}

std::string shownWord(std::string_view word) {
    constexpr std::size_t kShown = 40;
    if (word.size() <= kShown) return std::string(word);
    return messages::trf("%s... (%d bytes)", word.substr(0, kShown), word.size());
}

std::int32_t parseInt32(std::string_view s, std::string_view what) {
    std::int64_t v = 0;
    // Reading into 64 bits lets 3000000000 parse here and get the range message below. The end
    // check refuses a number with anything after it, such as "12x".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        throw ScenarioError{messages::trf("malformed %s \"%s\": expected a whole number",
                                          messages::trc("scenario number", what), shownWord(s))};
    }
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        throw ScenarioError{messages::trf("%s %s does not fit in 32 bits",
                                          messages::trc("scenario number", what), shownWord(s))};
    }
    return static_cast<std::int32_t>(v);
}

namespace {

// Whether `s` is a decimal number: an optional '-', digits with an optional
// fraction, an optional exponent. No '+', white space, "0x", "inf" or "nan".
bool decimal(std::string_view s) {
    std::size_t i = s.starts_with('-') ? 1 : 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - from;
    };
    // Digits on both sides of the point are counted together, so "5." and ".5" pass but "." does
    // not.
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// A finite decimal number. The text is checked first, then read by strtod
// (the C locale's '.'; nothing here sets another), which every toolchain
// here has for doubles, where from_chars is not everywhere.
double parseReal(std::string_view s, std::string_view what) {
    if (decimal(s)) {
        // strtod needs a terminating null, which a string_view does not promise, hence the copy.
        const std::string text(s);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // "1e999" has a valid form but overflows to infinity, so it ends in the error below.
        if (end == text.c_str() + text.size() && std::isfinite(v)) return v;
    }
    throw ScenarioError{
        messages::trf("malformed %s \"%s\"", messages::trc("scenario number", what), shownWord(s))};
}

}  // namespace

std::int64_t parseTime(std::string_view s) {
    double scale = 1;
    std::string_view number = s;
    // "ms" must be tested before "s": "250ms" ends with both, and taking off the "s" alone would
    // leave "250m".
    if (number.ends_with("ms")) {
        number.remove_suffix(2);
    } else if (number.ends_with("s")) {
        number.remove_suffix(1);
        scale = 1000;
    }
    if (number.empty()) throw ScenarioError{messages::trf("malformed time \"%s\"", shownWord(s))};
    const double ms = parseReal(number, messages::NC_("scenario number", "time")) * scale;
    // The tolerance absorbs binary rounding, as when a fraction of a second is multiplied by 1000.
    // "0.5ms" is half a millisecond off and is refused.
    if (std::abs(ms - std::round(ms)) > 1e-6) {
        throw ScenarioError{
            messages::trf("time %s is not a whole number of milliseconds", shownWord(s))};
    }
    // This also stops an overflow in the scaling. "1e308s" becomes infinity, its difference above
    // is NaN, which is not greater than 1e-6, and so it gets as far as this check.
    if (std::abs(ms) > 2147483647.0)
        throw ScenarioError{
            messages::trf("time %s is out of the 32-bit millisecond range", shownWord(s))};
    return static_cast<std::int64_t>(std::llround(ms));
}

std::string timeWord(std::int64_t ms) { return std::to_string(ms); }

std::string timeText(std::int64_t ms) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(3);
    out << static_cast<double>(ms) / 1000.0 << "s";
    return out.str();
}

float parseSpeed(std::string_view s) {
    std::string_view number = s;
    // The unit must touch the number: a quoted "80 km/h" leaves "80 ", which parseReal refuses for
    // its space.
    if (number.ends_with("km/h")) number.remove_suffix(4);
    return static_cast<float>(parseReal(number, messages::NC_("scenario number", "speed")));
}

std::string speedText(float kmh) {
    char buf[32];
    // %g drops trailing zeros, so 80 is written "80", while the float nearest 0.1 is written
    // "0.100000001".
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(kmh));
    return buf;
}

std::int32_t parseValue(std::string_view s) {
    if (s == words::on) return 1;
    if (s == words::off) return 0;
    std::string commands;
    for (const sound::Command& c : sound::kCommands) {
        if (s == c.word) return c.value;
        commands += ", " + std::string(c.word);
    }
    // A word that starts like a number gets parseInt32's message, so "12x" is called malformed
    // rather than unknown.
    if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'))
        return parseInt32(s, messages::NC_("scenario number", "value"));
    // The list is cut at its last comma so that the message ends "... or" and the last command.
    // This needs at least one entry in kCommands.
    const std::size_t last = commands.rfind(", ");
    throw ScenarioError{messages::trf(
        "unknown value \"%s\": give a number, %s or %s", shownWord(s),
        std::string(words::on) + ", " + std::string(words::off) + commands.substr(0, last),
        commands.substr(last + 2))};
}

}  // namespace host
