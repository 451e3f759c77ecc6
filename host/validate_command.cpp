#include "host/commands.h"
namespace host { int validateCommand(const Args&) { return 2; } }
