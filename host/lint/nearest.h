// "Did you mean": the closest of a few known names to a mistyped one.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The candidate equal to `word` ignoring letter case, else the one within two
// edits, else empty.
std::string nearestName(std::string_view word, std::span<const std::string_view> candidates);

// Every candidate at the least distance (within two edits) of `word`, so that
// no near name hides behind another ("DoorCr": DoorCar and DoorR); those
// longer than the word (a letter left out, the likelier slip) first. The one
// equal ignoring case alone, when there is one.
std::vector<std::string> nearestNames(std::string_view word,
                                      std::span<const std::string_view> candidates);

}  // namespace host
