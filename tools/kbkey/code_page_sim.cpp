// Natively the code page is the simulated layer's, which kbkey may choose.
#include "tools/kbkey/commands.h"

#include "platform/sim_win32.h"

bool SelectCodePage(unsigned codePage) {
    sim::SetCodePage(codePage);
    return true;
}

int RunSpy(int, char**) {
    return UsageError("spy watches real windows and runs only in kbkey.exe on Windows");
}
