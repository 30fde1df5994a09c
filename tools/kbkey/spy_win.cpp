// kbkey.exe on Windows: the system's own code page; spy not built yet.
#include "tools/kbkey/commands.h"

bool SelectCodePage(unsigned) { return false; }

int RunSpy(int, char**) { return UsageError("spy is not available yet"); }
