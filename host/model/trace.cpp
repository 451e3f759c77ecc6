#include "host/model/trace.h"

#include <algorithm>
#include <iterator>

namespace host {

std::int32_t Trace::valueAt(Array array, int slot, std::size_t frame) const {
    const auto& history =
        (array == Array::panel ? panelHistory : soundHistory)[static_cast<std::size_t>(slot)];
    const auto after =
        std::upper_bound(history.begin(), history.end(), frame,
                         [](std::size_t f, const auto& entry) { return f < entry.first; });
    return after == history.begin() ? 0 : std::prev(after)->second;
}

}  // namespace host
