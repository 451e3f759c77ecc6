#include "recorder/log.h"

#include "recorder/platform.h"

namespace rec {

void Log::line(const std::string& text) const {
    os::AppendFile f;
    std::string error;
    if (!f.open(file_, false, error)) return;  // nowhere left to say it
    const std::string l = os::utcText(os::unixTimeMs()) + " UTC  " + text + "\n";
    f.write(l.data(), l.size(), error);
}

}  // namespace rec
