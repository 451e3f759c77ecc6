/*
 * Gives an empty string, since POSIX has no such setting.
 */
#include "os/ui_language.h"

namespace os {

std::string userInterfaceLanguage() { return {}; }

}  // namespace os
