// The little JSON the host writes: quoted, escaped strings.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string jsonString(std::string_view text);

}  // namespace host
