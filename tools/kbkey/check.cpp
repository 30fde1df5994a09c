// kbkey check: not built yet.
#include "tools/kbkey/commands.h"

int RunCheck(int, char**) { return UsageError("check is not available yet"); }
