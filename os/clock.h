// Clocks and sleeping, as the recorder's writer and log need them.
#pragma once

#include <cstdint>
#include <string>

namespace os {

void sleepMs(int ms);
std::uint64_t monotonicUs();
std::int64_t unixTimeMs();
// "2026-12-18 21:04:05" in UTC.
std::string utcText(std::int64_t unixMs);

}  // namespace os
