// The texts a person reads from the desk's programs, looked up in the message
// catalogue compiled into them. English is the source: each text is its own
// key, and English needs no catalogue. The markers are the ones
// scripts/update-po.sh gives xgettext:
//   tr("text")                         a text as it stands
//   trf("%s: no such key", key)        a text with placeholders (C's %s and %d,
//                                      %1$s to reorder), checked here at compile
//                                      time against the arguments and by msgfmt
//                                      between languages
//   trn("one", "many", n), trnf(...)   a text with a count in it
//   trc("context", "text")             one English text that means two things
//   N_("text")                         a text in a table, marked for the
//                                      template and translated where it is shown
//   NC_("context", "text")             the same with a context, for trc
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace messages {

enum class Language {
    english,   // the source texts, no catalogue
    japanese,  // po/ja.po
    pseudo,    // every text in ⟦ ⟧: the texts that bypass the catalogue show without them
};

// The language of every later lookup; English until one is chosen.
void useLanguage(Language language);
Language language();

// The language the system asks for, as gettext reads it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set names the locale ("ja_JP.UTF-8"); when
// none is, `systemLanguage` does (the user's UI language on Windows, "ja-JP";
// empty elsewhere). Unless that locale is "C" or "POSIX", the colon list
// LANGUAGE, when set, names the languages in order of preference. The first
// with a catalogue counts: "ja" Japanese, "en" English (the source), "qps"
// the pseudo-translation (as Windows names its pseudo-locale); English when
// none has one.
struct Environment {
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
    const char* language = nullptr;
};
Language languageOf(const Environment& environment, std::string_view systemLanguage);
// The process's own environment.
Environment processEnvironment();

// A text in the language in use, or `text` itself when the catalogue has
// none for it.
std::string tr(std::string_view text);
std::string trc(std::string_view context, std::string_view text);
std::string trn(std::string_view singular, std::string_view plural, std::int64_t n);

inline constexpr const char* N_(const char* text) { return text; }
inline constexpr const char* NC_(const char* /*context*/, const char* text) { return text; }

// `text` and spaces after it up to `columns` columns of a terminal, a
// character of the wide East Asian forms taking two: printf's %-8s counts
// bytes.
std::string padded(std::string_view text, std::size_t columns);

namespace detail {

// A placeholder's value, as text.
struct Arg {
    std::string text;
    template <class T>
    requires std::integral<T> &&(!std::same_as<T, char>)&&(!std::same_as<T, bool>)Arg(T n)
        : text(std::to_string(n)) {}
    Arg(std::string_view s) : text(s) {}
    Arg(const std::string& s) : text(s) {}
    Arg(const char* s) : text(s) {}
};

template <class T>
concept Number = std::integral<std::remove_cvref_t<T>>;

// Called at compile time only where a format does not fit its arguments, so
// that such a call does not build.
void formatDoesNotFitItsArguments();

// The placeholders of a format: %s takes text, %d a whole number, %% is a
// percent sign; %N$s and %N$d name the argument (from 1). Each argument has
// its placeholder, but for the singular of a count, which may leave it out
// ("one argument given").
template <bool everyArgument, class... Args>
struct FormatOf {
    std::string_view text;

    template <class S>
    requires std::convertible_to<const S&, std::string_view>
    consteval FormatOf(const S& s) : text(s) {
        constexpr bool isNumber[] = {Number<Args>..., false};
        constexpr std::size_t count = sizeof...(Args);
        bool used[count + 1] = {};
        std::size_t next = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') continue;
            if (++i == text.size()) formatDoesNotFitItsArguments();
            if (text[i] == '%') continue;
            std::size_t index = next++;
            if (text[i] >= '1' && text[i] <= '9') {
                index = 0;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                    index = index * 10 + static_cast<std::size_t>(text[i++] - '0');
                if (i == text.size() || text[i] != '$' || ++i == text.size())
                    formatDoesNotFitItsArguments();
                --index;
            }
            if (index >= count) formatDoesNotFitItsArguments();
            if (text[i] == 'd' ? !isNumber[index] : text[i] == 's' ? isNumber[index] : true)
                formatDoesNotFitItsArguments();
            used[index] = true;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (everyArgument && !used[k]) formatDoesNotFitItsArguments();
        }
    }
};
template <class... Args>
using Format = FormatOf<true, Args...>;
template <class... Args>
using SingularFormat = FormatOf<false, Args...>;

std::string format(std::string_view text, const Arg* args, std::size_t count);

}  // namespace detail

template <class... Args>
std::string trf(detail::Format<std::type_identity_t<Args>...> text, const Args&... args) {
    const detail::Arg values[] = {detail::Arg(args)..., detail::Arg("")};
    return detail::format(tr(text.text), values, sizeof...(Args));
}

template <class... Args>
std::string trnf(detail::SingularFormat<std::type_identity_t<Args>...> singular,
                 detail::Format<std::type_identity_t<Args>...> plural, std::int64_t n,
                 const Args&... args) {
    const detail::Arg values[] = {detail::Arg(args)..., detail::Arg("")};
    return detail::format(trn(singular.text, plural.text, n), values, sizeof...(Args));
}

template <class... Args>
std::string trcf(std::string_view context, detail::Format<std::type_identity_t<Args>...> text,
                 const Args&... args) {
    const detail::Arg values[] = {detail::Arg(args)..., detail::Arg("")};
    return detail::format(trc(context, text.text), values, sizeof...(Args));
}

}  // namespace messages
