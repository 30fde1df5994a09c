// The module's entry point and its control exports against the simulated hook chain.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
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

// A second install while the first holds would make every key act twice, and would leave the first
// hook where nothing can remove it: the call answers 1 (the hook is installed) and changes nothing.
TEST(Module, SetHookWhileInstalledKeepsTheInstalledHook) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    HHOOK first = SharedHookHandle;
    EXPECT_EQ(Keybind_SetHook(), 1);
    EXPECT_EQ(SharedHookHandle, first);
    EXPECT_EQ(sim::SetHookCalls().size(), 1u) << "no second hook is installed";
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_TRUE(sim::InstalledHooks().empty()) << "the one hook is removed";
    EXPECT_EQ(SharedHookHandle, nullptr);
}

TEST(Module, FailedSetHookAfterSuccessKeepsTheHandle) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    HHOOK installed = SharedHookHandle;
    ASSERT_EQ(Keybind_FreeHook(), 1);
    ASSERT_EQ(Keybind_SetHook(), 1);
    installed = SharedHookHandle;
    // Another host's failed install, in a process of its own, leaves the shared handle alone.
    const HHOOK own = OwnHook;
    OwnHook = nullptr;
    sim::FailSetHook(true);
    EXPECT_EQ(Keybind_SetHook(), 0);
    EXPECT_EQ(SharedHookHandle, installed);
    sim::FailSetHook(false);
    OwnHook = own;
    EXPECT_EQ(Keybind_FreeHook(), 1) << "the installed hook can still be removed";
    EXPECT_TRUE(sim::InstalledHooks().empty());
}

// Two hosts in two processes (one left behind, one taking over): each removes the hook it
// installed; the shared handle names the newer one while it is installed.
TEST(Module, EachHostRemovesItsOwnHook) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    const HHOOK first = OwnHook;
    OwnHook = nullptr;  // the second host's process
    ASSERT_EQ(Keybind_SetHook(), 1);
    const HHOOK second = OwnHook;
    EXPECT_EQ(SharedHookHandle, second);
    OwnHook = first;  // the first host's process
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_EQ(sim::InstalledHooks(), std::vector<HHOOK>{second});
    EXPECT_EQ(SharedHookHandle, second) << "the newer hook's handle stays";
    OwnHook = second;
    EXPECT_EQ(Keybind_FreeHook(), 1);
    EXPECT_TRUE(sim::InstalledHooks().empty());
    EXPECT_EQ(SharedHookHandle, nullptr);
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
