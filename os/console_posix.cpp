// A terminal here takes UTF-8 bytes as they are.
#include "os/console.h"

namespace os {

void useWideConsole() {}

}  // namespace os
