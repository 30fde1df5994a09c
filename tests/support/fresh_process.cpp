#include "tests/support/test_support.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "bindings/live_table.h"
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"

void ResetModuleGlobals() {
    ReleaseLiveTables();
    BindingTable.clear();
    KeyNameTable.clear();
    ModuleInstance = nullptr;
    SharedHookHandle = nullptr;
    SharedSkippedCalls = 0;
    HookInstalledHere = false;
    OwnHook = nullptr;
    DetachTypeAhead();
    QueuedTriggerRule = TriggerRule::Unknown;
}

namespace {

class FreshProcess : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { StartFreshProcess(); }
};

}  // namespace

// gtest takes ownership of an appended listener and deletes it itself, so nothing here may.
void StartEveryTestInAFreshProcess() { testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess); }
