// kbkey tree: not built yet.
#include "tools/kbkey/commands.h"

int RunTree(int, char**) { return UsageError("tree is not available yet"); }
