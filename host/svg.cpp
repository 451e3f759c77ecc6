#include "host/svg.h"
#include <ostream>
namespace host { void writeSvg(std::ostream& out, const Trace&) { out << "<svg/>"; } }
