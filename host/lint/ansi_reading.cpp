/*
 * Settles which code page quotes ANSI settings text, then pairs that page's name with a decoder
 * for the linter. codePageOf checks the number first, as ansiReadingOf does not.
 */
#include "host/lint/ansi_reading.h"

#include <string>

#include "os/text_file.h"
#include "po/messages.h"

namespace host {

unsigned codePageOf(const ParsedArgs& parsed) {
    if (!parsed.has("--code-page")) return os::ansiCodePage();
    const auto codePage = static_cast<unsigned>(parsed.number("--code-page", 0));
    std::string out;
    // Converting one letter is only a probe for unknownCodePage; the text in `out` is dropped.
    if (codePage != os::kUtf8CodePage &&
        os::ansiToUtf8("A", codePage, out) == os::AnsiConversion::unknownCodePage)
        throw UsageError(
            messages::trf("--code-page: code page %d is not known on this system", codePage));
    return codePage;
}

std::optional<AnsiReading> ansiReadingOf(std::string_view file, unsigned codePage) {
    if (!os::isAnsiText(file)) return std::nullopt;
    // Text that is not UTF-8 cannot be decoded as UTF-8, so the decoder stays empty and the name
    // carries a hint that the linter appends to its note.
    if (codePage == os::kUtf8CodePage)
        return AnsiReading{
            messages::tr("; --code-page N reads them as text in code page N (932 for "
                         "Japanese)"),
            {}};
    return AnsiReading{os::codePageName(codePage),
                       [codePage](std::string_view bytes) -> std::optional<std::string> {
                           std::string out;
                           if (os::ansiToUtf8(bytes, codePage, out) != os::AnsiConversion::done)
                               return std::nullopt;
                           return out;
                       }};
}

}  // namespace host
