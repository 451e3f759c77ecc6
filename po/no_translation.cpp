// The catalogues of a program that carries no translation: every message
// stays as the source gives it.
#include "po/catalogues.h"

namespace messages::catalogues {

std::span<const unsigned char> japanese() { return {}; }

}  // namespace messages::catalogues
