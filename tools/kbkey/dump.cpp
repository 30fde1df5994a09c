// kbkey dump: not built yet.
#include "tools/kbkey/commands.h"

int RunDump(int, char**) { return UsageError("dump is not available yet"); }
