// The hook procedure on the simulated desktop: windows, held keys and a key event in,
// synthesised keystrokes and the call passed on out.
#include "hook/hook_proc.h"
#include "hook/key_synthesis.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

namespace {

const ModeRow EditCtrlF{"Edit", "", "", {{"C-f", "RIGHT"}}};

TEST(HookProc, SynthesisedKeystrokes) {
    struct Case {
        const char* behaviour;
        std::vector<ModeRow> modes;
        Desktop desktop;
        std::vector<int> held;
        int code;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected;
        std::vector<int> released = {};
    };
    const char* const ctrlFtoRight = "LCtrl up, RIGHT down, RIGHT up, LCtrl down";
    const std::string longName(300, 'w');  // read cut to 255 bytes, as the filter is stored cut
    const Case cases[] = {
        {"ctrl-f-in-edit-presses-right", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 'F', KeyDownLParam, ctrlFtoRight},
        {"again-on-auto-repeat", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 'F', RepeatLParam, ctrlFtoRight},
        {"right-ctrl-goes-up-and-comes-back-as-itself", {EditCtrlF}, InEdit, {VK_RCONTROL}, 0, 'F', KeyDownLParam,
         "RCtrl up (extended), RIGHT down, RIGHT up, RCtrl down (extended)"},
        {"key-up-never-triggers", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 'F', KeyUpLParam, ""},
        {"noremove-examines-nothing", {EditCtrlF}, InEdit, {VK_LCONTROL}, HC_NOREMOVE, 'F', KeyDownLParam, ""},
        {"negative-code-examines-nothing", {EditCtrlF}, InEdit, {VK_LCONTROL}, -1, 'F', KeyDownLParam, ""},
        {"empty-table-passes-everything", {}, InEdit, {VK_LCONTROL}, 0, 'F', KeyDownLParam, ""},
        {"other-class-leaves-key-alone", {EditCtrlF}, {"Button", "Dialog", "Frame"}, {VK_LCONTROL}, 0, 'F',
         KeyDownLParam, ""},
        {"without-ctrl-no-trigger", {EditCtrlF}, InEdit, {}, 0, 'F', KeyDownLParam, ""},
        {"extra-modifier-is-another-key", {EditCtrlF}, InEdit, {VK_LCONTROL, VK_LSHIFT}, 0, 'F', KeyDownLParam, ""},
        {"first-accepting-mode-wins-though-later-binds", {{"Edit", "", "", {}}, EditCtrlF}, InEdit, {VK_LCONTROL},
         0, 'F', KeyDownLParam, ""},
        {"later-mode-when-first-rejects", {{"Button", "", "", {{"C-f", "HOME"}}}, EditCtrlF}, InEdit, {VK_LCONTROL},
         0, 'F', KeyDownLParam, ctrlFtoRight},
        {"empty-sequence-releases-and-restores-modifiers", {{"Edit", "", "", {{"C-f", ""}}}}, InEdit,
         {VK_LCONTROL}, 0, 'F', KeyDownLParam, "LCtrl up, LCtrl down"},
        {"sequence-keys-use-generic-codes", {{"Edit", "", "", {{"C-a", "HOME S-END"}}}}, InEdit, {VK_RCONTROL}, 0,
         'A', KeyDownLParam,
         "RCtrl up (extended), HOME down, HOME up, Shift up, Shift down, END down, END up, Shift up, "
         "RCtrl down (extended)"},
        {"left-windows-key-sets-windows-bit", {{"", "", "", {{"W-e", "HOME"}}}}, InEdit, {VK_LWIN}, 0, 'E',
         KeyDownLParam, "mask down, mask up, LWin up, HOME down, HOME up, LWin down, mask down, mask up"},
        {"right-windows-key-alone-does-not", {{"", "", "", {{"W-e", "HOME"}}}}, InEdit, {VK_RWIN}, 0, 'E',
         KeyDownLParam, ""},
        {"alt-held-system-key-is-masked", {{"Edit", "", "", {{"M-f", "C-RIGHT"}}}}, InEdit, {VK_LMENU}, 0, 'F',
         KeyDownLParam,
         "mask down, mask up, LAlt up, Ctrl up, Ctrl down, RIGHT down, RIGHT up, Ctrl up, LAlt down, mask down, "
         "mask up"},
        {"right-alt-comes-back-as-itself", {{"Edit", "", "", {{"M-f", "C-RIGHT"}}}}, InEdit, {VK_RMENU}, 0, 'F',
         KeyDownLParam,
         "mask down, mask up, RAlt up (extended), Ctrl up, Ctrl down, RIGHT down, RIGHT up, Ctrl up, "
         "RAlt down (extended), mask down, mask up"},
        {"ctrl-released-in-the-input-stream-stays-up", {EditCtrlF}, InEdit, {}, 0, 'F', KeyDownLParam,
         "LCtrl up, RIGHT down, RIGHT up", {VK_LCONTROL}},
        {"all-modifiers-released-in-press-order", {{"", "", "", {{"W-S-M-C-a", ""}}}}, InEdit,
         {VK_LMENU, VK_LCONTROL, VK_LSHIFT, VK_LWIN}, 0, 'A', KeyDownLParam,
         "mask down, mask up, LAlt up, LCtrl up, LShift up, LWin up, LAlt down, LCtrl down, LShift down, "
         "LWin down, mask down, mask up"},
        {"only-low-byte-of-wparam", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x7746, KeyDownLParam, ctrlFtoRight},
        {"parentcls-filter", {{"", "Dialog", "", {{"C-f", "HOME"}}}}, {"Static", "Dialog", "Other"}, {VK_LCONTROL},
         0, 'F', KeyDownLParam, "LCtrl up, HOME down, HOME up, LCtrl down"},
        {"topcls-filter", {{"", "", "Frame", {{"C-f", "HOME"}}}}, {"Static", "Dialog", "Frame"}, {VK_LCONTROL}, 0,
         'F', KeyDownLParam, "LCtrl up, HOME down, HOME up, LCtrl down"},
        {"no-focus-window-rejects-cls-filter", {EditCtrlF}, {nullptr, nullptr, "Frame"}, {VK_LCONTROL}, 0, 'F',
         KeyDownLParam, ""},
        {"no-focus-window-accepts-topcls-only-mode", {{"", "", "Frame", {{"C-f", "HOME"}}}},
         {nullptr, nullptr, "Frame"}, {VK_LCONTROL}, 0, 'F', KeyDownLParam,
         "LCtrl up, HOME down, HOME up, LCtrl down"},
        {"no-foreground-window-rejects-topcls-filter", {{"", "", "Frame", {{"C-f", "HOME"}}}},
         {"Edit", "Dialog", nullptr}, {VK_LCONTROL}, 0, 'F', KeyDownLParam, ""},
        {"focus-without-parent-rejects-parentcls", {{"", "Dialog", "", {{"C-f", "HOME"}}}},
         {"Edit", nullptr, "Frame"}, {VK_LCONTROL}, 0, 'F', KeyDownLParam, ""},
        {"long-class-name-matches-its-first-255-bytes", {{longName, "", "", {{"C-f", "HOME"}}}},
         {longName.c_str(), "Dialog", "Frame"}, {VK_LCONTROL}, 0, 'F', KeyDownLParam,
         "LCtrl up, HOME down, HOME up, LCtrl down"},
    };
    for (const Case& c : cases) {
        PrepareKeyPress(c.modes, c.desktop, c.held, c.released);
        Keybind_HookProc(c.code, c.wParam, c.lParam);
        EXPECT_KEYSTROKES(sim::KeyEvents(), c.expected) << c.behaviour;
    }
}

// Every path hands the next hook what this call received and returns its result unchanged, but a
// replacing binding's key-down (repeats included): that is swallowed, the hook answers 1 and the
// next hook never hears of it.
TEST(HookProc, PassesTheEventOnOrSwallowsIt) {
    struct Case {
        const char* behaviour;
        BindingRow binding;
        std::vector<int> held;
        int code;
        LPARAM lParam;
        bool swallowed;
        const char* expected;
    };
    const char* const ctrlFtoRight = "LCtrl up, RIGHT down, RIGHT up, LCtrl down";
    const Case cases[] = {
        {"binding-fired", {"C-f", "RIGHT"}, {VK_LCONTROL}, 0, KeyDownLParam, false, ctrlFtoRight},
        {"key-not-bound", {"C-f", "RIGHT"}, {}, 0, KeyDownLParam, false, ""},
        {"key-up", {"C-f", "RIGHT"}, {VK_LCONTROL}, 0, KeyUpLParam, false, ""},
        {"noremove", {"C-f", "RIGHT"}, {VK_LCONTROL}, HC_NOREMOVE, KeyDownLParam, false, ""},
        {"negative-code", {"C-f", "RIGHT"}, {}, -5, KeyUpLParam, false, ""},
        {"replacing-key-down-is-swallowed", {"C-f", "RIGHT", true}, {VK_LCONTROL}, 0, KeyDownLParam, true,
         ctrlFtoRight},
        {"replacing-auto-repeat-is-swallowed", {"C-f", "RIGHT", true}, {VK_LCONTROL}, 0, RepeatLParam, true,
         ctrlFtoRight},
        {"replacing-key-up-is-passed-on", {"C-f", "RIGHT", true}, {VK_LCONTROL}, 0, KeyUpLParam, false, ""},
        {"replacing-empty-sequence-disables-the-key", {"C-f", "", true}, {VK_LCONTROL}, 0, KeyDownLParam, true,
         "LCtrl up, LCtrl down"},
        {"unbound-key-of-a-replacing-mode-is-passed-on", {"C-f", "RIGHT", true}, {}, 0, KeyDownLParam, false, ""},
        {"replacing-noremove-is-passed-on", {"C-f", "RIGHT", true}, {VK_LCONTROL}, HC_NOREMOVE, KeyDownLParam,
         false, ""},
    };
    for (const Case& c : cases) {
        PrepareKeyPress({{"Edit", "", "", {c.binding}}}, InEdit, c.held);
        sim::SetNextHookResult(0x1234);
        EXPECT_EQ(Keybind_HookProc(c.code, 'F', c.lParam), c.swallowed ? 1 : 0x1234) << c.behaviour;
        std::vector<sim::NextHookCall> expected;
        if (!c.swallowed) expected.push_back({TestHookHandle, c.code, 'F', c.lParam});
        EXPECT_EQ(sim::NextHookCalls(), expected) << c.behaviour;
        EXPECT_KEYSTROKES(sim::KeyEvents(), c.expected) << c.behaviour;
    }
}

// The key that the module taps as a mask comes back through the hook; even a binding of it is
// never looked up. (No key text names it, so the binding is set by code.)
TEST(HookProc, MaskKeyIsNeverLookedUp) {
    PrepareKeyPress({{"Edit", "", "", {}}}, InEdit, {VK_LCONTROL});
    SetSequence(BindingTable[0], KeyCode(KeyCtrl | MaskKey), KeySequence{0x24}, true);
    sim::SetNextHookResult(7);
    EXPECT_EQ(Keybind_HookProc(0, MaskKey, KeyDownLParam), 7);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "");
}

TEST(HookProc, ReadsTheSharedHandleAtEachCall) {
    Arrange(InEdit);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x7000);
    Keybind_HookProc(0, 'F', KeyDownLParam);
    SharedHookHandle = nullptr;
    Keybind_HookProc(HC_NOREMOVE, 'F', KeyDownLParam);
    std::vector<sim::NextHookCall> calls = sim::NextHookCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hook, reinterpret_cast<HHOOK>(0x7000));
    EXPECT_EQ(calls[1].hook, nullptr);
}

// Handles and LPARAM are pointer-sized; the key-up test looks at bit 31 alone.
TEST(HookProc, KeyUpIsBit31OfLParamAlone) {
    PrepareKeyPress({EditCtrlF}, InEdit, {VK_CONTROL});
    const LPARAM releases[] = {LPARAM(0x80000000u), static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u))};
    for (LPARAM l : releases) Keybind_HookProc(0, 'F', l);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "");
    if (sizeof(LPARAM) > 4) {
        // Bits above 31 of a 64-bit lParam are not the transition state.
        Keybind_HookProc(0, 'F', static_cast<LPARAM>(static_cast<uint64_t>(1) << 40 | 1));
        EXPECT_KEYSTROKES(sim::KeyEvents(), "Ctrl up, RIGHT down, RIGHT up, Ctrl down");
    }
}

// In the host, keys whose foreground window belongs to another process reach this hook because
// Windows marshals them across bitness; the twin module acts on them in that program. The host
// (process 100) is 32-bit, process 200 64-bit.
class MarshalledCalls : public testing::Test {
protected:
    void SetUp() override {
        BindingTable = BuildBindingTable({EditCtrlF});
        sim::SetCurrentProcessId(100);
        sim::SetProcessBitness(200, 64);
        sim::SetKeyDown(VK_LCONTROL);
    }
    // An Edit control in a frame of the given process, with the focus.
    void FocusEditOf(DWORD process) {
        HWND frame = sim::AddWindow("Frame", nullptr, process);
        sim::SetFocusWindow(sim::AddWindow("Edit", frame, process));
        sim::SetForegroundWindow(frame);
    }
};

TEST_F(MarshalledCalls, HostPassesOnKeysOfAnotherProcessWithoutActing) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    FocusEditOf(200);
    sim::SetNextHookResult(7);
    EXPECT_EQ(Keybind_HookProc(0, 'F', KeyDownLParam), 7);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "");
    std::vector<sim::NextHookCall> expected{{SharedHookHandle, 0, 'F', KeyDownLParam}};
    EXPECT_EQ(sim::NextHookCalls(), expected);
    EXPECT_EQ(Keybind_SkippedCalls(), 0) << "a program of the other bitness is the twin's";
}

// A key of a program of the module's own bitness that reaches the host was skipped in that
// program: it is counted once per key-down, passed on like the others, and the process handle
// that asked is closed again.
TEST_F(MarshalledCalls, HostCountsKeyDownsOfAProgramOfItsOwnBitness) {
    struct Row {
        const char* behaviour;
        int hostBits;
        int programBits;
        int counted;
    };
    const Row rows[] = {
        {"32-bit-host-counts-a-32-bit-program", 32, 32, 1},
        {"32-bit-host-leaves-a-64-bit-program-to-the-twin", 32, 64, 0},
        {"64-bit-host-counts-a-64-bit-program", 64, 64, 1},
        {"64-bit-host-leaves-a-32-bit-program-to-kbhost", 64, 32, 0},
    };
    for (const Row& row : rows) {
        StartFreshProcess();
        SetUp();
        sim::SetProcessBitness(100, row.hostBits);
        sim::SetProcessBitness(300, row.programBits);
        ASSERT_EQ(Keybind_SetHook(), 1) << row.behaviour;
        FocusEditOf(300);
        sim::SetNextHookResult(7);
        EXPECT_EQ(Keybind_HookProc(0, 'F', KeyDownLParam), 7) << row.behaviour;
        Keybind_HookProc(0, 'F', KeyUpLParam);
        EXPECT_EQ(Keybind_SkippedCalls(), row.counted) << row.behaviour;
        EXPECT_KEYSTROKES(sim::KeyEvents(), "") << row.behaviour;
        EXPECT_EQ(sim::OpenProcessHandles(), 0u) << row.behaviour;
    }
}

// The count covers the hook that is installed now: a new install starts it afresh, and a key in
// the host's own windows or with no foreground window is never counted.
TEST_F(MarshalledCalls, CountStartsAtEachInstallAndLeavesTheHostsOwnKeys) {
    sim::SetProcessBitness(300, 32);
    ASSERT_EQ(Keybind_SetHook(), 1);
    FocusEditOf(300);
    Keybind_HookProc(0, 'Q', KeyDownLParam);
    Keybind_HookProc(0, 'Q', KeyDownLParam);
    EXPECT_EQ(Keybind_SkippedCalls(), 2);
    FocusEditOf(100);
    Keybind_HookProc(0, 'Q', KeyDownLParam);
    sim::SetForegroundWindow(nullptr);
    Keybind_HookProc(0, 'Q', KeyDownLParam);
    EXPECT_EQ(Keybind_SkippedCalls(), 2) << "the host's own keys, and keys of no known process";
    ASSERT_EQ(Keybind_FreeHook(), 1);
    EXPECT_EQ(Keybind_SkippedCalls(), 2) << "kept after the hook goes, for the host to read";
    ASSERT_EQ(Keybind_SetHook(), 1);
    EXPECT_EQ(Keybind_SkippedCalls(), 0);
}

TEST_F(MarshalledCalls, HostActsInItsOwnWindows) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    FocusEditOf(100);
    Keybind_HookProc(0, 'F', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "LCtrl up, RIGHT down, RIGHT up, LCtrl down");
}

// A process whose install failed is no host: a hook installed elsewhere runs here in-process.
TEST_F(MarshalledCalls, FailedInstallLeavesTheProcessActingAsUsual) {
    sim::FailSetHook(true);
    ASSERT_EQ(Keybind_SetHook(), 0);
    sim::FailSetHook(false);
    FocusEditOf(200);
    Keybind_HookProc(0, 'F', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "LCtrl up, RIGHT down, RIGHT up, LCtrl down");
}

// Without a foreground window the host cannot tell whose key it is, and a key of another process
// would be read with the host's own focus window: it is passed on without acting.
TEST_F(MarshalledCalls, HostWithoutForegroundWindowPassesOn) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    sim::SetFocusWindow(sim::AddWindow("Edit", sim::AddWindow("Frame", nullptr, 100), 100));
    sim::SetForegroundWindow(nullptr);
    Keybind_HookProc(0, 'F', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "");
}

TEST_F(MarshalledCalls, OtherProcessesActAsUsual) {
    FocusEditOf(100);  // this process did not install the hook; its foreground is its own
    Keybind_HookProc(0, 'F', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "LCtrl up, RIGHT down, RIGHT up, LCtrl down");
    sim::ClearKeyEvents();
    FocusEditOf(300);  // nor does a foreground window of some other process matter here
    Keybind_HookProc(0, 'F', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "LCtrl up, RIGHT down, RIGHT up, LCtrl down");
}

}  // namespace
