// The module's entry point and its control exports against the simulated hook chain.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_code.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/test_support.h"

namespace {

HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(0x10000000);

TEST(Module, SetHookInstallsTheProcedureForAllThreads) {
    ModuleInstance = Instance;
    EXPECT_EQ(Keybind_SetHook(), 1);
    ASSERT_EQ(sim::SetHookCalls().size(), 1u);
    sim::SetHookCall call = sim::SetHookCalls()[0];
    EXPECT_EQ(call.idHook, WH_KEYBOARD);
    EXPECT_EQ(call.proc, &Keybind_HookProc);
    EXPECT_EQ(call.module, Instance);
    EXPECT_EQ(call.threadId, 0u);
    ASSERT_EQ(sim::InstalledHooks().size(), 1u);
    EXPECT_EQ(SharedHookHandle, sim::InstalledHooks()[0]);
}

TEST(Module, FreeHookBeforeAnySetHookFails) {
    EXPECT_EQ(Keybind_FreeHook(), 0);
    EXPECT_EQ(SharedHookHandle, nullptr);
}

TEST(Module, SetHookTwiceKeepsOnlyTheNewerHandle) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    HHOOK first = SharedHookHandle;
    ASSERT_EQ(Keybind_SetHook(), 1);
    HHOOK second = SharedHookHandle;
    EXPECT_NE(first, second);
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_EQ(sim::InstalledHooks(), std::vector<HHOOK>{first}) << "only the newer hook is removed";
    EXPECT_EQ(SharedHookHandle, nullptr);
}

TEST(Module, FailedSetHookAfterSuccessStoresNull) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    sim::FailSetHook(true);
    EXPECT_EQ(Keybind_SetHook(), 0);
    EXPECT_EQ(SharedHookHandle, nullptr);
    EXPECT_EQ(sim::InstalledHooks().size(), 1u) << "the earlier hook is still in place";
    EXPECT_EQ(Keybind_FreeHook(), 0);
}

TEST(Module, FreeHookThatFailsKeepsTheHandleForAnotherTry) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    HHOOK installed = SharedHookHandle;
    sim::FailUnhook(true);
    EXPECT_EQ(Keybind_FreeHook(), 0);
    EXPECT_EQ(SharedHookHandle, installed);
    sim::FailUnhook(false);
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_EQ(SharedHookHandle, nullptr);
    EXPECT_TRUE(sim::InstalledHooks().empty());
}

TEST(Module, SetHookAgainAfterFreeHook) {
    EXPECT_EQ(Keybind_SetHook(), 1);
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_EQ(Keybind_SetHook(), 1);
    EXPECT_NE(SharedHookHandle, nullptr);
    EXPECT_EQ(sim::InstalledHooks().size(), 1u);
}

TEST(Module, AttachLoadsAndRecordsTheInstance) {
    // No binding file: the attach succeeds with an empty table.
    EXPECT_EQ(DllMain(Instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(ModuleInstance, Instance);
    EXPECT_EQ(KeyNameTable.size(), 49u);
    EXPECT_TRUE(BindingTable.empty());
}

TEST(Module, OtherNotificationsOnlyRecordTheInstance) {
    for (DWORD reason : {DWORD(DLL_PROCESS_DETACH), DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH)}) {
        StartFreshProcess();
        BindingTable.push_back(BindingMode{});
        size_t debugLines = sim::DebugOutput().size();
        EXPECT_EQ(DllMain(Instance, reason, reinterpret_cast<LPVOID>(1)), TRUE) << reason;
        EXPECT_EQ(ModuleInstance, Instance) << reason;
        EXPECT_EQ(BindingTable.size(), 1u) << reason;
        EXPECT_TRUE(KeyNameTable.empty()) << reason;
        EXPECT_EQ(sim::DebugOutput().size(), debugLines) << reason;
    }
}

}  // namespace
