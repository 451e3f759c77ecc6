// How atshost reads an author's settings file that is ANSI text (no
// byte-order mark, not UTF-8) for the findings that quote it: in the code
// page --code-page names, else in the system's, as the one decoder of the
// desk's text files does (os/text_file.h).
#pragma once

#include <optional>
#include <string_view>

#include "host/lint/lint.h"
#include "host/options.h"

namespace host {

// --code-page, else the system's ANSI code page. A code page the system does
// not know is the caller's mistake (a UsageError), found before anything runs.
unsigned codePageOf(const ParsedArgs& parsed);

// The reading of `file` in `codePage`, or nothing when the file is not ANSI
// text.
std::optional<AnsiReading> ansiReadingOf(std::string_view file, unsigned codePage);

}  // namespace host
