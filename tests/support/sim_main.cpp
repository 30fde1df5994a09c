// Test main for the native build: every test starts in a fresh process on a fresh simulated
// machine.
#include "platform/sim_win32.h"
#include "tests/support/test_support.h"

bool UseCodePage(unsigned cp) {
    sim::SetCodePage(cp);
    return true;
}

void StartFreshProcess() {
    sim::Reset();
    ResetModuleGlobals();
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StartEveryTestInAFreshProcess();
    return RUN_ALL_TESTS();
}
