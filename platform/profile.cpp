// The profile operations' table in use: none set means the platform's, so
// the choice needs no initialiser that runs before the library's code.
#include "platform/profile.h"

namespace profile {
namespace {
const Operations* inUse = nullptr;
}  // namespace

const Operations& operations() { return inUse != nullptr ? *inUse : kPlatform; }

const Operations& use(const Operations& table) {
    const Operations& before = operations();
    inUse = &table;
    return before;
}

}  // namespace profile
