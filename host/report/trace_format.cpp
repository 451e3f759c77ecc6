// The timeline in the format a --format word names.
#include "host/report/trace.h"

namespace host {

void writeTrace(std::ostream& out, const Trace& trace, std::string_view format) {
    if (format == "csv")
        writeCsv(out, trace);
    else if (format == "jsonl")
        writeJsonl(out, trace);
    else
        writeTable(out, trace);
}

}  // namespace host
