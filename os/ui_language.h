// The language the user chose for the system's own texts, where the system
// has such a choice: "ja-JP" on a Japanese Windows; empty elsewhere, where
// the environment's locale says it (po/messages.h reads that).
#pragma once

#include <string>

namespace os {

std::string userInterfaceLanguage();

}  // namespace os
