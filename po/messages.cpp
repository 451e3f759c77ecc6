/*
 * Turns a source text into the text shown in the language in use, a single process-wide setting
 * that useLanguage writes and lookup reads. tr, trc and trn each reduce their arguments to a key
 * and an English fallback; lookup then searches the embedded Japanese catalogue, brackets the
 * English or returns it as it is. languageOf only works out a language from the values it is
 * given, so its result takes effect once it is passed to useLanguage. detail::format fills
 * placeholders after the lookup, because a translation may reorder them.
 */
#include "po/messages.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <span>

#include "po/catalogues.h"

namespace messages {
namespace {

Language current = Language::english;

// A compiled catalogue (msgfmt's .mo): a header of 32-bit words, then two
// tables of (length, offset) pairs, the originals sorted byte for byte, which
// a binary search walks, and their translations at the same index. An
// original with a plural is "singular\0plural", found by its singular; the
// translation's forms are separated by NULs as well.
class Catalogue {
public:
    // Data that is too short, has another magic number or has tables that do not fit leaves count_
    // at 0, so find returns nothing and texts stay English. The empty span of a program without
    // translations ends up here too.
    explicit Catalogue(std::span<const unsigned char> bytes) : bytes_(bytes) {
        if (bytes_.size() < 28) return;
        // bigEndian_ is still false here, so word reads little-endian and a big-endian file shows
        // its magic number byte-swapped. The flag has to be settled before the other header words
        // are read.
        bigEndian_ = word(0) == 0xde120495u;
        if (!bigEndian_ && word(0) != 0x950412deu) return;
        count_ = word(8);
        originals_ = word(12);
        translations_ = word(16);
        // An entry takes 8 bytes, so a table at offset 28 of a 100-byte file has room for (100 -
        // 28) / 8 = 9. The offsets are tested first because the unsigned subtractions would
        // otherwise wrap.
        if (originals_ > bytes_.size() || translations_ > bytes_.size() ||
            count_ > (bytes_.size() - originals_) / 8 ||
            count_ > (bytes_.size() - translations_) / 8)
            count_ = 0;
    }

    // The translation's form `form` of `key`, or nothing.
    std::string_view find(std::string_view key, std::size_t form) const {
        std::uint32_t low = 0;
        std::uint32_t high = count_;
        while (low < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            std::string_view original = string(originals_, mid);
            original = original.substr(0, original.find('\0'));
            // string_view compares chars as unsigned bytes, which agrees with the table's order
            // for UTF-8 keys as well.
            const int order = key.compare(original);
            if (order == 0) {
                std::string_view forms = string(translations_, mid);
                // Each step drops one form and its NUL: form 1 of "a\0b" leaves "b". A form past
                // the last gives nothing.
                for (std::size_t i = 0; i < form; ++i) {
                    const std::size_t end = forms.find('\0');
                    if (end == std::string_view::npos) return {};
                    forms.remove_prefix(end + 1);
                }
                return forms.substr(0, forms.find('\0'));
            }
            if (order < 0) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        return {};
    }

private:
    std::uint32_t word(std::size_t at) const {
        if (at + 4 > bytes_.size()) return 0;
        const unsigned char* b = bytes_.data() + at;
        return bigEndian_ ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                             std::uint32_t{b[2]} << 8 | b[3])
                          : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                             std::uint32_t{b[1]} << 8 | b[0]);
    }
    // Offsets count from the start of the file. The length is compared with the room left after
    // the offset, as a sum of the two could overflow; an entry that points outside the data reads
    // as empty.
    std::string_view string(std::uint32_t table, std::uint32_t index) const {
        const std::uint32_t length = word(table + 8 * std::size_t{index});
        const std::uint32_t offset = word(table + 8 * std::size_t{index} + 4);
        if (offset > bytes_.size() || length > bytes_.size() - offset) return {};
        return {reinterpret_cast<const char*>(bytes_.data()) + offset, length};
    }

    std::span<const unsigned char> bytes_;
    bool bigEndian_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

// Built at the first Japanese lookup; the language guarantees a single initialisation even when
// several threads arrive together.
const Catalogue& japanese() {
    static const Catalogue catalogue(catalogues::japanese());
    return catalogue;
}

// The pseudo-translation's texts live as long as the program, as a
// catalogue's do.
std::string pseudo(std::string_view text) {
    static std::mutex guard;
    static std::map<std::string, std::string, std::less<>> texts;
    // Held until the returned copy has been made, as the map is shared by all callers.
    const std::lock_guard lock(guard);
    auto it = texts.find(text);
    if (it == texts.end())
        it = texts.emplace(std::string(text), "⟦" + std::string(text) + "⟧").first;
    return it->second;
}

// Japanese has one form: the catalogue's header says so
// ("nplurals=1; plural=0;"), which the build checks.
std::string lookup(std::string_view key, std::string_view english) {
    switch (current) {
        case Language::english:
            break;
        case Language::japanese: {
            const std::string_view text = japanese().find(key, 0);
            // An empty translation counts as none, so the English shows instead of a blank.
            if (!text.empty()) return std::string(text);
            break;
        }
        case Language::pseudo:
            // Brackets the English and not the key, so a plural shows the form already chosen for
            // its count.
            return pseudo(english);
    }
    return std::string(english);
}

bool set(const char* v) { return v != nullptr && *v != '\0'; }

// "ja_JP.UTF-8", "ja-JP", "ja@x" and "ja" are all Japanese.
std::string_view languagePart(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_-.@"));
}

// A null result means no catalogue for that name, which lets languageOf go on to the next
// preference.
const Language* known(std::string_view locale) {
    static constexpr Language kJapanese = Language::japanese;
    static constexpr Language kEnglish = Language::english;
    static constexpr Language kPseudo = Language::pseudo;
    const std::string_view name = languagePart(locale);
    if (name == "ja") return &kJapanese;
    if (name == "en") return &kEnglish;
    if (name == "qps") return &kPseudo;
    return nullptr;
}

}  // namespace

void useLanguage(Language language) { current = language; }
Language language() { return current; }

Language languageOf(const Environment& e, std::string_view systemLanguage) {
    std::string_view locale = set(e.lcAll)        ? e.lcAll
                              : set(e.lcMessages) ? e.lcMessages
                              : set(e.lang)       ? e.lang
                                                  : systemLanguage;
    // Comes before LANGUAGE is looked at, so LANGUAGE alone, with no locale from anywhere, still
    // gives English.
    if (locale.empty() || locale == "C" || locale == "POSIX") return Language::english;
    std::string_view list = set(e.language) ? std::string_view(e.language) : locale;
    // For "fr:ja:en", "fr" is unknown and is cut off with its colon, then "ja" ends the search. A
    // plain locale has no colon and takes one pass.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const Language* l = known(list.substr(0, colon))) return *l;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return Language::english;
}

Environment processEnvironment() {
    return {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"),
            std::getenv("LANGUAGE")};
}

std::string tr(std::string_view text) { return lookup(text, text); }

std::string trc(std::string_view context, std::string_view text) {
    if (current != Language::japanese) return lookup(text, text);
    std::string key(context);
    // gettext joins context and text with the byte 4, so "menu" and "Open" are filed as
    // "menu\4Open". The English fallback stays the bare text.
    key += '\4';
    key += text;
    return lookup(key, text);
}

std::string trn(std::string_view singular, std::string_view plural, std::int64_t n) {
    // The singular is the key for every count; n only picks the English fallback, where 0 takes
    // the plural.
    return lookup(singular, n == 1 ? singular : plural);
}

std::string padded(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the lead byte's payload bits. E4 BD BF has n = 3, so E4 gives 4, and the two
        // following bytes make it 0x13D and then 0x4F7F, a wide character of two columns.
        char32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // Hangul Jamo, CJK from the radicals to the ideographs, Hangul
        // syllables, compatibility ideographs and the full-width forms.
        const bool wide =
            (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
            (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6);
        used += wide ? 2 : 1;
        i += n;
    }
    std::string out(text);
    // Text already wider than the column is left whole; without the test the subtraction would
    // wrap.
    if (used < columns) out.append(columns - used, ' ');
    return out;
}

namespace detail {

// Empty because only its not being constexpr matters: a call reached inside FormatOf's consteval
// constructor is no constant expression, which stops the build.
void formatDoesNotFitItsArguments() {}

std::string format(std::string_view text, const Arg* args, std::size_t count) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        ++i;
        if (text[i] == '%') {
            out += '%';
            continue;
        }
        // Advances for a numbered placeholder as well, the same way FormatOf counts at compile
        // time.
        std::size_t index = next++;
        const std::size_t start = i;
        std::size_t named = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            named = named * 10 + static_cast<std::size_t>(text[i++] - '0');
        if (i > start && i < text.size() && text[i] == '$') {
            // "%2$s" gives index 1. "%0$s" wraps to the largest index, fails the range test below
            // and shows as written.
            index = named - 1;
            ++i;
        } else {
            i = start;
        }
        // The build's checks keep a catalogue's placeholders to the source's;
        // one past them shows as written.
        if (i < text.size() && (text[i] == 's' || text[i] == 'd') && index < count) {
            // Inserted text is not scanned again, so a percent sign in an argument stays as it is.
            out += args[index].text;
        } else {
            out.append(text.substr(start - 1, i - start + 2));
        }
    }
    return out;
}

}  // namespace detail
}  // namespace messages
