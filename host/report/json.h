// The little JSON the host writes: quoted, escaped strings.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Always valid JSON: control characters escaped, a byte that is not UTF-8
// written as the text "\xNN".
std::string jsonString(std::string_view text);

}  // namespace host
