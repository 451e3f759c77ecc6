// The compiled catalogues, embedded in the program at build time (from
// po/*.po through msgfmt), so that a Windows program needs no file beside it.
#pragma once

#include <span>

namespace messages::catalogues {

std::span<const unsigned char> japanese();

}  // namespace messages::catalogues
