// The Win32 calls that the module makes, in order: at attach, on a key press, and when the host
// sets and frees the hook. Each row arranges a fresh process, starts the call log, acts, and
// compares the log with the trace it expects.
#include "hook/hook_proc.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/published_bindings.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(0x10000000);

const char EditCtrlF[] =
    "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode></keybind>";

// The calls that read the context of a key press in the usual desktop (an Edit control in a
// dialog, a frame in the foreground): the focus window's class, then its parent's, asking for the
// focus window again, then the foreground window's.
const std::vector<std::string> ContextInEdit = {
    "GetFocus()", "GetClassNameA(\"Edit\", 256)",
    "GetFocus()", "GetParent(\"Edit\")", "GetClassNameA(\"Dialog\", 256)",
    "GetForegroundWindow()", "GetClassNameA(\"Frame\", 256)",
};

// The live modifiers of a key press in the order the hook reads them from the thread's key state.
const std::vector<std::string> LiveModifiers = {
    "GetKeyState(VK_SHIFT)", "GetKeyState(VK_CONTROL)", "GetKeyState(VK_MENU)", "GetKeyState(VK_LWIN)"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Once the queue is empty, the modifiers that the user holds by the input stream, each side, and
// the queue asked once more: the reading may have let keys in.
const std::vector<std::string> SettlesOnAnEmptyQueue = {
    "GetQueueStatus(QS_KEY)",          "GetAsyncKeyState(VK_LSHIFT)",   "GetAsyncKeyState(VK_RSHIFT)",
    "GetAsyncKeyState(VK_LCONTROL)",   "GetAsyncKeyState(VK_RCONTROL)", "GetAsyncKeyState(VK_LMENU)",
    "GetAsyncKeyState(VK_RMENU)",      "GetAsyncKeyState(VK_LWIN)",     "GetAsyncKeyState(VK_RWIN)",
    "GetQueueStatus(QS_KEY)"};

// A look at the queue that takes only input and leaves the message where it is.
const std::string Look = "PeekMessageA(PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT)";

// A bound key takes the keys typed after it out of the thread's queue before anything else: here
// none, so one look finds nothing and the queue's status says that none is left.
const std::vector<std::string> TakesNothingQueued = Join(
    {{"GetKeyboardState()", Look}, SettlesOnAnEmptyQueue});

// One key message taken: the look (the system calls the hook for it, with HC_NOREMOVE, which
// passes it on), then the taking itself, and its extra information.
std::vector<std::string> TakesOne(const std::string& key) {
    return {Look, "CallNextHookEx(0x1000, 3, " + key + ")", "PeekMessageA(PM_REMOVE | PM_NOYIELD | PM_QS_INPUT)",
            "GetMessageExtraInfo()"};
}

// The section that names the bindings a host publishes for the binding file at path.
std::string CurrentName(const std::string& path) {
    PublishedName name;
    CurrentSectionName(path.c_str(), name);
    return name;
}

// A process whose module attached beside folder, with Ctrl held in the usual desktop.
void AttachBeside(const TempFolder& folder) {
    sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));
    DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
    Arrange(InEdit);
    SharedHookHandle = TestHookHandle;
    sim::SetKeyDown(VK_LCONTROL);
}


TEST(CallTrace, AttachAndKeyPress) {
    TempFolder withFile;
    withFile.Write("kbkey.xml", EditCtrlF);
    const std::string bindingFile = WindowsPath(withFile.PathOf("kbkey.xml"));
    TempFolder withoutFile;
    const std::string missingFile = WindowsPath(withoutFile.PathOf("kbkey.xml"));
    const std::string longModulePath = "C:\\" + std::string(300, 'd') + "\\keybind.dll";

    const ModeRow editCtrlF{"Edit", "", "", {{"C-f", "RIGHT"}}};
    struct Case {
        const char* behaviour;
        std::function<void()> arrange;  // not logged
        std::function<void()> act;      // logged
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // Attach: thread notifications off first, then the module's own path from its own
        // instance handle and the one debug line. The table is built at the first key-down:
        // DllMain runs under the loader lock, and the building calls USER32.
        {"attach-names-the-binding-file-beside-the-module-and-reads-nothing",
         [&] { sim::SetModuleFileName(WindowsPath(withFile.PathOf("keybind.dll"))); },
         [] { DllMain(Instance, DLL_PROCESS_ATTACH, nullptr); },
         {"DisableThreadLibraryCalls(0x10000000)", "GetModuleFileNameA(0x10000000, 260)",
          "OutputDebugStringA(\"" + bindingFile + "\")"}},
        // The first key-down: a look for bindings that a host published (none here), and the
        // binding file mapped, read and released; then the key as usual.
        {"first-key-down-reads-the-binding-file-then-its-key",
         [&] { AttachBeside(withFile); }, [] { Keybind_HookProc(HC_ACTION, 'Q', KeyDownLParam); },
         Join({{"OpenFileMappingA(\"" + CurrentName(bindingFile) + "\")", "CreateFileA(\"" + bindingFile + "\")",
                "GetFileSize(file)", "CreateFileMappingA(file)", "MapViewOfFile(mapping)", "UnmapViewOfFile(view)",
                "CloseHandle(mapping)", "CloseHandle(file)"},
               ContextInEdit, LiveModifiers, {"CallNextHookEx(0x5150, 0, 0x51)"}})},
        {"first-key-down-without-a-binding-file-stops-at-the-open",
         [&] { AttachBeside(withoutFile); }, [] { Keybind_HookProc(HC_ACTION, 'Q', KeyDownLParam); },
         Join({{"OpenFileMappingA(\"" + CurrentName(missingFile) + "\")", "CreateFileA(\"" + missingFile + "\")"},
               ContextInEdit, {"CallNextHookEx(0x5150, 0, 0x51)"}})},
        {"attach-with-a-module-path-that-does-not-fit-opens-nothing",
         [&] { sim::SetModuleFileName(longModulePath); }, [] { DllMain(Instance, DLL_PROCESS_ATTACH, nullptr); },
         {"DisableThreadLibraryCalls(0x10000000)", "GetModuleFileNameA(0x10000000, 260)",
          "OutputDebugStringA(\"" + longModulePath.substr(0, MAX_PATH - 1) + "\")"}},
        {"other-notifications-call-nothing", [] {},
         [] {
             for (DWORD reason : {DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH), DWORD(DLL_PROCESS_DETACH)})
                 DllMain(Instance, reason, nullptr);
         },
         {}},

        // Key presses: the context, the live modifiers, and on a hit the sides of the trigger's
        // modifiers (each side from the thread's key state, and whether the user still holds it
        // from the input stream), then the keys typed after the trigger taken out of the queue,
        // all before the first keystroke.
        {"bound-key-reads-everything-before-it-sends", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LCONTROL)", "GetAsyncKeyState(VK_LCONTROL)", "GetKeyState(VK_RCONTROL)"},
               TakesNothingQueued, {"SendInput(4)", "CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"right-side-is-asked-whether-still-held", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_RCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LCONTROL)", "GetKeyState(VK_RCONTROL)", "GetAsyncKeyState(VK_RCONTROL)"},
               TakesNothingQueued, {"SendInput(4)", "CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"neither-side-down-asks-for-the-generic-code", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_CONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LCONTROL)", "GetKeyState(VK_RCONTROL)", "GetAsyncKeyState(VK_CONTROL)"},
               TakesNothingQueued, {"SendInput(4)", "CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"alt-trigger-is-masked-around-its-release-and-return",
         [&] { PrepareKeyPress({{"Edit", "", "", {{"M-f", "RIGHT"}}}}, InEdit, {VK_LMENU}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LMENU)", "GetAsyncKeyState(VK_LMENU)", "GetKeyState(VK_RMENU)"},
               TakesNothingQueued, {"SendInput(8)", "CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"replacing-binding-never-calls-the-next-hook",
         [&] { PrepareKeyPress({{"Edit", "", "", {{"C-f", "", true}}}}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LCONTROL)", "GetAsyncKeyState(VK_LCONTROL)", "GetKeyState(VK_RCONTROL)"},
               TakesNothingQueued, {"SendInput(2)"}})},
        // With keys typed after the trigger in the queue, where the system leaves the trigger at its
        // head while the hook runs: the trigger comes out first, with its extra information and
        // the key state it leaves; then each key behind it, with its own; the queue is asked
        // again once a look finds none; the key state the kept keys left is noted, and the
        // trigger's put back; one SendInput sends the binding's keystrokes and the kept keys.
        {"bound-key-with-keys-queued-behind-it-takes-them-first",
         [&] {
             PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL});
             Keybind_SetHook();
             HookInstalledHere = false;  // a host in another process installed it
             sim::TypeKey('F', true);
             sim::TypeKey('X', true);
             sim::TypeKey('X', false);
         },
         [] { sim::ProgramTakesKeys(); },
         Join({ContextInEdit, LiveModifiers,
               {"GetKeyState(VK_LCONTROL)", "GetAsyncKeyState(VK_LCONTROL)", "GetKeyState(VK_RCONTROL)",
                "GetKeyboardState()"},
               TakesOne("0x46"), {"GetKeyboardState()"}, TakesOne("0x58"), TakesOne("0x58"), {Look},
               SettlesOnAnEmptyQueue,
               // The key state the kept keys left noted, the trigger's put back and its extra
               // information; the foreground still this thread's; one SendInput.
               {"GetKeyboardState()", "SetKeyboardState()", "SetMessageExtraInfo()", "GetForegroundWindow()",
                "GetWindowThreadProcessId(\"Frame\")", "GetCurrentThreadId()", "SendInput(6)",
                "CallNextHookEx(0x1000, 0, 0x46)"},
               // Then the sent keys come back through the hook: Ctrl released, RIGHT, Ctrl pressed
               // again, and the key typed after the trigger.
               {"CallNextHookEx(0x1000, 0, 0x11)"},
               ContextInEdit, LiveModifiers, {"CallNextHookEx(0x1000, 0, 0x27)"},
               {"CallNextHookEx(0x1000, 0, 0x27)"},
               ContextInEdit, LiveModifiers, {"CallNextHookEx(0x1000, 0, 0x11)"},
               ContextInEdit, LiveModifiers, {"CallNextHookEx(0x1000, 0, 0x58)"},
               {"CallNextHookEx(0x1000, 0, 0x58)"}})},
        {"unbound-key-reads-the-modifiers-and-passes-on", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'Q', KeyDownLParam); },
         Join({ContextInEdit, LiveModifiers, {"CallNextHookEx(0x5150, 0, 0x51)"}})},
        {"no-accepting-mode-reads-no-key-state",
         [&] { PrepareKeyPress({{"Button", "", "", {{"C-f", "RIGHT"}}}}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, {"CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"empty-table-reads-no-key-state", [&] { PrepareKeyPress({}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         Join({ContextInEdit, {"CallNextHookEx(0x5150, 0, 0x46)"}})},
        {"no-focus-window-asks-about-null",
         [&] {
             PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL});
             sim::SetFocusWindow(nullptr);
         },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         {"GetFocus()", "GetClassNameA(null, 256)", "GetFocus()", "GetParent(null)", "GetClassNameA(null, 256)",
          "GetForegroundWindow()", "GetClassNameA(\"Frame\", 256)", "CallNextHookEx(0x5150, 0, 0x46)"}},
        {"key-up-only-passes-on", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyUpLParam); }, {"CallNextHookEx(0x5150, 0, 0x46)"}},
        {"noremove-only-passes-on", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_NOREMOVE, 'F', KeyDownLParam); }, {"CallNextHookEx(0x5150, 3, 0x46)"}},
        {"mask-key-only-passes-on", [&] { PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL}); },
         [] { Keybind_HookProc(HC_ACTION, 0xE8, KeyDownLParam); }, {"CallNextHookEx(0x5150, 0, 0xE8)"}},

        // In the host, the owner of the foreground window is asked first.
        {"host-asks-whose-foreground-window-it-is",
         [&] {
             PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL});
             HookInstalledHere = true;
         },
         [] { Keybind_HookProc(HC_ACTION, 'Q', KeyDownLParam); },
         Join({{"GetForegroundWindow()", "GetWindowThreadProcessId(\"Frame\")", "GetCurrentProcessId()"},
               ContextInEdit, LiveModifiers, {"CallNextHookEx(0x5150, 0, 0x51)"}})},
        // ...and, for a key of another process, that process's bitness, through a handle it closes.
        {"host-passes-on-a-key-of-another-process",
         [&] {
             PrepareKeyPress({editCtrlF}, InEdit, {VK_LCONTROL});
             HookInstalledHere = true;
             sim::SetForegroundWindow(sim::AddWindow("Other", nullptr, 200));
         },
         [] { Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam); },
         {"GetForegroundWindow()", "GetWindowThreadProcessId(\"Other\")", "GetCurrentProcessId()",
          "OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, 200)", "IsWow64Process(process 200)",
          "IsWow64Process(GetCurrentProcess())", "CloseHandle(process 200)", "CallNextHookEx(0x5150, 0, 0x46)"}},

        // The host's two exports.
        {"set-hook-installs-for-all-threads-with-the-module-instance", [] { ModuleInstance = Instance; },
         [] { Keybind_SetHook(); }, {"SetWindowsHookExA(WH_KEYBOARD, 0x10000000, 0)"}},
        {"free-hook-removes-the-stored-handle", [] { Keybind_SetHook(); }, [] { Keybind_FreeHook(); },
         {"UnhookWindowsHookEx(0x1000)"}},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        c.arrange();
        sim::StartCallLog();
        c.act();
        EXPECT_CALLS(sim::Calls(), c.calls) << c.behaviour;
    }
}

// DllMain records the instance only once the bindings are loaded: while the attach makes its
// calls, ModuleInstance is still what it was before.
HINSTANCE instanceAtEachCall[32];
int calls;

TEST(CallTrace, AttachStoresTheInstanceAfterLoading) {
    TempFolder folder;
    folder.Write("kbkey.xml", EditCtrlF);
    sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));
    calls = 0;
    sim::StartCallLog();
    sim::WatchCalls([] {
        if (calls < 32) instanceAtEachCall[calls++] = ModuleInstance;
    });
    DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
    ASSERT_EQ(calls, 3) << "the attach's calls (CallTrace.AttachAndKeyPress)";
    for (int i = 0; i < calls; ++i) EXPECT_EQ(instanceAtEachCall[i], nullptr) << sim::Calls()[i];
    EXPECT_EQ(ModuleInstance, Instance);
    EXPECT_TRUE(BindingTable.empty()) << "built at the first key-down";
}

}  // namespace
