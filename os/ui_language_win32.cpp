/*
 * Asks Windows for the user's display language and gives its locale name in UTF-8.
 */
#include <windows.h>

#include "os/ui_language.h"
#include "os/utf8_path.h"

namespace os {

std::string userInterfaceLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    const int n = LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0);
    // The count includes the terminating null, which is dropped here; 0 means the lookup failed.
    return n > 1 ? utf8FromWide(std::wstring_view(name, static_cast<std::size_t>(n - 1)))
                 : std::string();
}

}  // namespace os
