// The settings lint, as `atshost lint` reports it, for the page's editor.
#include <emscripten/emscripten.h>

#include <string>

#include "host/lint/lint.h"
#include "host/report/json.h"
#include "web/glue/cab_host.h"

extern "C" {

// [{"severity":"error","line":3,"message":"..."},...]
EMSCRIPTEN_KEEPALIVE const char* cab_lint_json(const char* text) {
    std::string out = "[";
    for (const host::LintFinding& f : host::lintSettings(text)) {
        if (out.size() > 1) out += ",";
        out += std::string("{\"severity\":\"") + host::severityName(f.severity) +
               "\",\"line\":" + std::to_string(f.line) +
               ",\"message\":" + host::jsonString(f.message) + "}";
    }
    return cab::handOut(out + "]");
}

}  // extern "C"
