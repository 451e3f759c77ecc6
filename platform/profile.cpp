// The profile operations' table in use. Constant-initialised, so it is the
// platform's before any code of the library runs, whatever order the loader
// runs initialisers in.
#include "platform/profile.h"

namespace profile {
namespace {
const Operations* inUse = &kPlatform;
}  // namespace

const Operations& operations() { return *inUse; }

const Operations& use(const Operations& table) {
    const Operations& before = *inUse;
    inUse = &table;
    return before;
}

}  // namespace profile
