// "Did you mean": the closest of a few known names to a mistyped one.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The candidate equal to `word` ignoring letter case, else the one within two
// edits, else empty.
std::string nearestName(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace host
