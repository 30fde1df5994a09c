// Test main for the native build: every test starts on a fresh simulated machine.
#include "platform/sim_win32.h"
#include "tests/support/test_support.h"

bool UseCodePage(unsigned cp) {
    sim::SetCodePage(cp);
    return true;
}

namespace {

class FreshMachine : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { sim::Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshMachine);
    return RUN_ALL_TESTS();
}
