// The settings lint, as `atshost lint` reports it, for the page's editor: the
// file's bytes with their length, as the plugin would read them from disk, so
// a NUL, a UTF-16 file or a lone CR is judged as there, not cut or recoded.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "host/lint/lint.h"
#include "host/report/clean_text.h"
#include "host/report/json.h"
#include "web/glue/cab_host.h"

extern "C" {

// [{"severity":"error","line":3,"message":"..."},...], each message made
// printable as atshost prints it.
// The file is the `length` bytes at cab_bytes().
EMSCRIPTEN_KEEPALIVE const char* cab_lint_json(int length) {
    const std::string_view text = cab::handedIn(length);
    std::string out = "[";
    for (const host::LintFinding& f : host::lintSettings(text)) {
        if (out.size() > 1) out += ",";
        out += std::string("{\"severity\":\"") + host::severityName(f.severity) +
               "\",\"line\":" + std::to_string(f.line) +
               ",\"message\":" + host::jsonString(host::printable(f.message)) + "}";
    }
    return cab::handOut(out + "]");
}

}  // extern "C"
