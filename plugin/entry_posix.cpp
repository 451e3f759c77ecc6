// Library entry on ELF platforms: the settings step runs once, as the loader
// maps the library, before the host can call any export.
#include "settings/settings.h"

namespace {

// Any address inside this library identifies it to the loader.
const char anchor = 0;

__attribute__((constructor)) void onLibraryLoad() { settingsStartUp(&anchor); }

}  // namespace
