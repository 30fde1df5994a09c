// The hook procedure on the simulated desktop: windows, held keys and a key event in,
// synthesised keystrokes and the call passed on out.
#include "hook/hook_proc.h"
#include "hook/key_synthesis.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "platform/sim_win32.h"
#include "tests/support/test_support.h"
#include "tests/support/window_classes.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using sim::Down;
using sim::DownExtended;
using sim::KeyEvent;
using sim::Up;
using sim::UpExtended;

const BYTE Ctrl = VK_CONTROL, Shift = VK_SHIFT, Win = VK_LWIN, Mask = MaskKey;
const BYTE LAlt = VK_LMENU, RAlt = VK_RMENU, LCtrl = VK_LCONTROL, RCtrl = VK_RCONTROL, LShift = VK_LSHIFT;
const BYTE Home = 0x24, End = 0x23, Right = 0x27;
const LPARAM KeyDownFlags = 0x00210001;     // repeat count 1, a scan code, key going down
const LPARAM KeyUpFlags = LPARAM(0xC0210001u);  // previous state down, being released
const LPARAM RepeatFlags = 0x40210001;      // auto-repeat: previous state down

struct Command {
    KeyCode trigger;
    KeySequence sequence;
    bool replace = false;
};

struct Mode {
    const char* cls;
    const char* parentcls;
    const char* topcls;
    std::vector<Command> commands;
};

// The windows of one case: the focus window's class and its parent's, and the foreground
// window's. A null class means there is no such window.
struct Desktop {
    const char* focus;
    const char* parent;
    const char* foreground;
};

struct Case {
    const char* behaviour;
    std::vector<Mode> modes;
    Desktop desktop;
    std::vector<int> held;
    int code;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<KeyEvent> expected;
    std::vector<int> released = {};  // down for the thread, their release pending in the input stream
};

const Mode EditCtrlF{"Edit", "", "", {{0x0246, {Right}}}};
const Desktop InEdit{"Edit", "Dialog", "Frame"};

void Fill(const std::vector<Mode>& modes) {
    BindingTable.clear();
    for (const Mode& m : modes) {
        BindingMode& mode = AppendMode(BindingTable, MakeWindowClasses(m.cls, m.parentcls, m.topcls));
        for (const Command& c : m.commands) SetSequence(mode, c.trigger, c.sequence, c.replace);
    }
}

void Arrange(const Desktop& d) {
    HWND parent = d.parent ? sim::AddWindow(d.parent) : nullptr;
    HWND focus = d.focus ? sim::AddWindow(d.focus, parent) : nullptr;
    HWND foreground = d.foreground ? sim::AddWindow(d.foreground) : nullptr;
    sim::SetFocusWindow(focus);
    sim::SetForegroundWindow(foreground);
}

class HookProc : public testing::Test {
protected:
    void SetUp() override {
        BindingTable.clear();
        SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
    }
    void TearDown() override {
        BindingTable.clear();
        SharedHookHandle = nullptr;
    }
};

TEST_F(HookProc, SynthesisedKeystrokes) {
    const Case cases[] = {
        {"ctrl-f-in-edit-presses-right", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x46, KeyDownFlags,
         {Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)}},
        {"again-on-auto-repeat", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x46, RepeatFlags,
         {Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)}},
        {"right-ctrl-goes-up-and-comes-back-as-itself", {EditCtrlF}, InEdit, {VK_RCONTROL}, 0, 0x46,
         KeyDownFlags, {UpExtended(RCtrl), Down(Right), Up(Right), DownExtended(RCtrl)}},
        {"key-up-never-triggers", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x46, KeyUpFlags, {}},
        {"noremove-examines-nothing", {EditCtrlF}, InEdit, {VK_LCONTROL}, HC_NOREMOVE, 0x46, KeyDownFlags, {}},
        {"negative-code-examines-nothing", {EditCtrlF}, InEdit, {VK_LCONTROL}, -1, 0x46, KeyDownFlags, {}},
        {"empty-table-passes-everything", {}, InEdit, {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {}},
        {"other-class-leaves-key-alone", {EditCtrlF}, {"Button", "Dialog", "Frame"}, {VK_LCONTROL}, 0, 0x46,
         KeyDownFlags, {}},
        {"without-ctrl-no-trigger", {EditCtrlF}, InEdit, {}, 0, 0x46, KeyDownFlags, {}},
        {"extra-modifier-is-another-key", {EditCtrlF}, InEdit, {VK_LCONTROL, VK_LSHIFT}, 0, 0x46, KeyDownFlags, {}},
        {"first-accepting-mode-wins-though-later-binds",
         {{"Edit", "", "", {}}, EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {}},
        {"later-mode-when-first-rejects",
         {{"Button", "", "", {{0x0246, {Home}}}}, EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x46, KeyDownFlags,
         {Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)}},
        {"empty-sequence-releases-and-restores-modifiers", {{"Edit", "", "", {{0x0246, {}}}}}, InEdit,
         {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {Up(LCtrl), Down(LCtrl)}},
        {"sequence-keys-use-generic-codes", {{"Edit", "", "", {{0x0241, {Home, 0x0100 | End}}}}}, InEdit,
         {VK_RCONTROL}, 0, 0x41, KeyDownFlags,
         {UpExtended(RCtrl), Down(Home), Up(Home), Up(Shift), Down(Shift), Down(End), Up(End), Up(Shift),
          DownExtended(RCtrl)}},
        {"left-windows-key-sets-windows-bit", {{"", "", "", {{0x0845, {Home}}}}}, InEdit, {VK_LWIN}, 0, 0x45,
         KeyDownFlags, {Down(Mask), Up(Mask), Up(Win), Down(Home), Up(Home), Down(Win), Down(Mask), Up(Mask)}},
        {"right-windows-key-alone-does-not", {{"", "", "", {{0x0845, {Home}}}}}, InEdit, {VK_RWIN}, 0, 0x45,
         KeyDownFlags, {}},
        {"alt-held-system-key-is-masked", {{"Edit", "", "", {{0x0446, {0x0200 | Right}}}}}, InEdit, {VK_LMENU}, 0,
         0x46, KeyDownFlags,
         {Down(Mask), Up(Mask), Up(LAlt), Up(Ctrl), Down(Ctrl), Down(Right), Up(Right), Up(Ctrl), Down(LAlt),
          Down(Mask), Up(Mask)}},
        {"right-alt-comes-back-as-itself", {{"Edit", "", "", {{0x0446, {0x0200 | Right}}}}}, InEdit, {VK_RMENU}, 0,
         0x46, KeyDownFlags,
         {Down(Mask), Up(Mask), UpExtended(RAlt), Up(Ctrl), Down(Ctrl), Down(Right), Up(Right), Up(Ctrl),
          DownExtended(RAlt), Down(Mask), Up(Mask)}},
        {"ctrl-released-in-the-input-stream-stays-up", {EditCtrlF}, InEdit, {}, 0, 0x46, KeyDownFlags,
         {Up(LCtrl), Down(Right), Up(Right)}, {VK_LCONTROL}},
        {"all-modifiers-released-in-press-order", {{"", "", "", {{0x0F41, {}}}}}, InEdit,
         {VK_LMENU, VK_LCONTROL, VK_LSHIFT, VK_LWIN}, 0, 0x41, KeyDownFlags,
         {Down(Mask), Up(Mask), Up(LAlt), Up(LCtrl), Up(LShift), Up(Win), Down(LAlt), Down(LCtrl), Down(LShift),
          Down(Win), Down(Mask), Up(Mask)}},
        {"mask-key-is-never-looked-up", {{"Edit", "", "", {{0x0200 | MaskKey, {Home}}}}}, InEdit, {VK_LCONTROL},
         0, MaskKey, KeyDownFlags, {}},
        {"only-low-byte-of-wparam", {EditCtrlF}, InEdit, {VK_LCONTROL}, 0, 0x7746, KeyDownFlags,
         {Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)}},
        {"parentcls-filter", {{"", "Dialog", "", {{0x0246, {Home}}}}}, {"Static", "Dialog", "Other"},
         {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {Up(LCtrl), Down(Home), Up(Home), Down(LCtrl)}},
        {"topcls-filter", {{"", "", "Frame", {{0x0246, {Home}}}}}, {"Static", "Dialog", "Frame"},
         {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {Up(LCtrl), Down(Home), Up(Home), Down(LCtrl)}},
        {"no-focus-window-rejects-cls-filter", {EditCtrlF}, {nullptr, nullptr, "Frame"}, {VK_LCONTROL}, 0, 0x46,
         KeyDownFlags, {}},
        {"no-focus-window-accepts-topcls-only-mode", {{"", "", "Frame", {{0x0246, {Home}}}}},
         {nullptr, nullptr, "Frame"}, {VK_LCONTROL}, 0, 0x46, KeyDownFlags,
         {Up(LCtrl), Down(Home), Up(Home), Down(LCtrl)}},
        {"no-foreground-window-rejects-topcls-filter", {{"", "", "Frame", {{0x0246, {Home}}}}},
         {"Edit", "Dialog", nullptr}, {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {}},
        {"focus-without-parent-rejects-parentcls", {{"", "Dialog", "", {{0x0246, {Home}}}}},
         {"Edit", nullptr, "Frame"}, {VK_LCONTROL}, 0, 0x46, KeyDownFlags, {}},
    };
    for (const Case& c : cases) {
        sim::Reset();
        Fill(c.modes);
        Arrange(c.desktop);
        for (int vk : c.held) sim::SetKeyDown(vk);
        for (int vk : c.released) sim::SetKeyReleased(vk);
        Keybind_HookProc(c.code, c.wParam, c.lParam);
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.expected)) << c.behaviour;
    }
}

// Every path hands the next hook what this call received and returns its result unchanged.
TEST_F(HookProc, PassesTheEventOnUnchanged) {
    struct PassCase {
        const char* behaviour;
        int code;
        LPARAM lParam;
        std::vector<int> held;
    };
    const PassCase cases[] = {
        {"binding-fired", 0, KeyDownFlags, {VK_CONTROL}},
        {"key-not-bound", 0, KeyDownFlags, {}},
        {"key-up", 0, KeyUpFlags, {VK_CONTROL}},
        {"noremove", HC_NOREMOVE, KeyDownFlags, {VK_CONTROL}},
        {"negative-code", -5, KeyUpFlags, {}},
    };
    for (const PassCase& c : cases) {
        sim::Reset();
        Fill({EditCtrlF});
        Arrange(InEdit);
        for (int vk : c.held) sim::SetKeyDown(vk);
        sim::SetNextHookResult(0x1234);
        EXPECT_EQ(Keybind_HookProc(c.code, 0x46, c.lParam), 0x1234) << c.behaviour;
        std::vector<sim::NextHookCall> expected{{SharedHookHandle, c.code, 0x46, c.lParam}};
        EXPECT_EQ(sim::NextHookCalls(), expected) << c.behaviour;
    }
}

// A binding that replaces its trigger swallows the trigger's key-down, repeats included: the hook
// answers 1 and the next hook never hears of it. Everything else goes on as usual.
TEST_F(HookProc, ReplacingBindingSwallowsTheKeyDown) {
    struct ReplaceCase {
        const char* behaviour;
        KeySequence sequence;
        bool replace;
        std::vector<int> held;
        LPARAM lParam;
        bool swallowed;
        std::vector<KeyEvent> expected;
    };
    const std::vector<KeyEvent> ctrlFtoRight{Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)};
    const ReplaceCase cases[] = {
        {"replacing-key-down-is-swallowed", {Right}, true, {VK_LCONTROL}, KeyDownFlags, true, ctrlFtoRight},
        {"replacing-auto-repeat-is-swallowed", {Right}, true, {VK_LCONTROL}, RepeatFlags, true, ctrlFtoRight},
        {"replacing-key-up-is-passed-on", {Right}, true, {VK_LCONTROL}, KeyUpFlags, false, {}},
        {"replacing-empty-sequence-disables-the-key", {}, true, {VK_LCONTROL}, KeyDownFlags, true,
         {Up(LCtrl), Down(LCtrl)}},
        {"unbound-key-is-passed-on", {Right}, true, {}, KeyDownFlags, false, {}},
        {"binding-without-replace-passes-the-trigger-on", {Right}, false, {VK_LCONTROL}, KeyDownFlags, false,
         ctrlFtoRight},
    };
    for (const ReplaceCase& c : cases) {
        sim::Reset();
        Fill({{"Edit", "", "", {{0x0246, c.sequence, c.replace}}}});
        Arrange(InEdit);
        for (int vk : c.held) sim::SetKeyDown(vk);
        sim::SetNextHookResult(0x77);
        const LRESULT result = Keybind_HookProc(0, 0x46, c.lParam);
        EXPECT_EQ(result, c.swallowed ? 1 : 0x77) << c.behaviour;
        EXPECT_EQ(sim::NextHookCalls().size(), c.swallowed ? 0u : 1u) << c.behaviour;
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.expected)) << c.behaviour;
    }
}

TEST_F(HookProc, ReadsTheSharedHandleAtEachCall) {
    Arrange(InEdit);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x7000);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    SharedHookHandle = nullptr;
    Keybind_HookProc(HC_NOREMOVE, 0x46, KeyDownFlags);
    std::vector<sim::NextHookCall> calls = sim::NextHookCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hook, reinterpret_cast<HHOOK>(0x7000));
    EXPECT_EQ(calls[1].hook, nullptr);
}

TEST_F(HookProc, ReadsKeyStatesOnlyWhenAModeAccepts) {
    Arrange(InEdit);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyStateReads(), 0) << "empty table";
    Fill({{"Button", "", "", {{0x0246, {Home}}}}});
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyStateReads(), 0) << "no mode accepts";
    Fill({EditCtrlF});
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyStateReads(), 4) << "Shift, Ctrl, Alt and the left Windows key";
}

// Handles and LPARAM are pointer-sized; the key-up test looks at bit 31 alone.
TEST_F(HookProc, KeyUpIsBit31OfLParamAlone) {
    Fill({EditCtrlF});
    Arrange(InEdit);
    sim::SetKeyDown(VK_CONTROL);
    const LPARAM releases[] = {LPARAM(0x80000000u), static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u))};
    for (LPARAM l : releases) Keybind_HookProc(0, 0x46, l);
    EXPECT_TRUE(sim::KeyEvents().empty());
    if (sizeof(LPARAM) > 4) {
        // Bits above 31 of a 64-bit lParam are not the transition state.
        Keybind_HookProc(0, 0x46, static_cast<LPARAM>(static_cast<uint64_t>(1) << 40 | 1));
        EXPECT_EQ(sim::KeyEvents().size(), 4u);
    }
}

// A class name longer than 255 bytes is read cut, as it is stored in a filter.
TEST_F(HookProc, LongClassNameMatchesItsFirst255Bytes) {
    std::string longName(300, 'w');
    Fill({{longName.c_str(), "", "", {{0x0246, {Home}}}}});
    EXPECT_EQ(lstrlenA(BindingTable[0].filters.cls), 255);
    Arrange({longName.c_str(), "Dialog", "Frame"});
    sim::SetKeyDown(VK_LCONTROL);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe({Up(LCtrl), Down(Home), Up(Home), Down(LCtrl)}));
}

}  // namespace

namespace {

// In the host, keys whose foreground window belongs to another process reach this hook only
// because Windows marshals them across bitness; the twin module acts on them in that program.
class MarshalledCalls : public testing::Test {
protected:
    void SetUp() override {
        BindingTable.clear();
        Fill({EditCtrlF});
        sim::SetCurrentProcessId(100);
        sim::SetKeyDown(VK_LCONTROL);
    }
    void TearDown() override {
        BindingTable.clear();
        SharedHookHandle = nullptr;
        HookInstalledHere = false;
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
    EXPECT_EQ(Keybind_HookProc(0, 0x46, KeyDownFlags), 7);
    EXPECT_TRUE(sim::KeyEvents().empty());
    std::vector<sim::NextHookCall> expected{{SharedHookHandle, 0, 0x46, KeyDownFlags}};
    EXPECT_EQ(sim::NextHookCalls(), expected);
}

TEST_F(MarshalledCalls, HostActsInItsOwnWindows) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    FocusEditOf(100);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe({Up(LCtrl), Down(Right), Up(Right), Down(LCtrl)}));
}

// A process whose install failed is no host: a hook installed elsewhere runs here in-process.
TEST_F(MarshalledCalls, FailedInstallLeavesTheProcessActingAsUsual) {
    sim::FailSetHook(true);
    ASSERT_EQ(Keybind_SetHook(), 0);
    sim::FailSetHook(false);
    FocusEditOf(200);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyEvents().size(), 4u);
}

// Without a foreground window the host cannot tell whose key it is, and a key of another process
// would be read with the host's own focus window: it is passed on without acting.
TEST_F(MarshalledCalls, HostWithoutForegroundWindowPassesOn) {
    ASSERT_EQ(Keybind_SetHook(), 1);
    sim::SetFocusWindow(sim::AddWindow("Edit", sim::AddWindow("Frame", nullptr, 100), 100));
    sim::SetForegroundWindow(nullptr);
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_TRUE(sim::KeyEvents().empty());
}

TEST_F(MarshalledCalls, OtherProcessesActAsUsual) {
    FocusEditOf(100);  // this process did not install the hook; its foreground is its own
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyEvents().size(), 4u);
    sim::ClearKeyEvents();
    FocusEditOf(300);  // nor does a foreground window of some other process matter here
    Keybind_HookProc(0, 0x46, KeyDownFlags);
    EXPECT_EQ(sim::KeyEvents().size(), 4u);
}

}  // namespace
