// Attach end to end on the simulated machine: the kbkey.xml beside the module's path is found and
// named in the one debug line at attach, loaded at the first key-down (the attach calls nothing of
// USER32, which building the table does), and drives the hook procedure from that key on.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "bindings/live_table.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(0x10000000);

const std::string EditCtrlF =
    "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode></keybind>";

// Makes folders below base until the path is exactly length bytes long, and returns that path.
std::string FolderOfLength(const TempFolder& base, size_t length) {
    std::string path = base.Path();
    while (path.size() + 1 < length) {
        size_t room = length - path.size() - 1;  // after the separator
        path += "/" + std::string(room > 200 ? 100 : room, 'd');
        std::filesystem::create_directory(path);
    }
    return path;
}

// A kbkey.xml binding Ctrl+F in Edit controls in folder and in each folder above it up to base,
// so that whichever of them a path names, a binding file is there to be read.
void WriteBindingFiles(const TempFolder& base, std::string folder) {
    const std::string& top = base.Path();
    while (folder.size() >= top.size()) {
        std::string below = folder.size() > top.size() ? folder.substr(top.size() + 1) + "/" : "";
        base.Write(below + "kbkey.xml", EditCtrlF);
        folder = std::filesystem::path(folder).parent_path().string();
    }
}

// What Ctrl+F types where EditCtrlF binds it.
const char PressedRight[] = "Ctrl up, RIGHT down, RIGHT up, Ctrl down";

// Ctrl held and F pressed in an Edit control of a dialog, in a frame window.
std::vector<sim::KeyEvent> PressCtrlFInEdit() {
    Arrange(InEdit);
    sim::SetKeyDown(VK_CONTROL);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
    Keybind_HookProc(0, 'F', KeyDownLParam);
    return sim::KeyEvents();
}

// Each row attaches in a fresh process: both tables start empty.
TEST(Attach, BindingFileBesideTheModuleDrivesTheHook) {
    struct Case {
        const char* behaviour;
        const char* file;  // null: there is no kbkey.xml
        const char* expected;
    };
    const Case cases[] = {
        {"ctrl-f-in-edit-presses-right", EditCtrlF.c_str(), PressedRight},
        {"parent-and-foreground-filters",
         "<keybind><mode parentcls=\"Dialog\" topcls=\"Frame\">"
         "<command type=\"keyseq\" trigger=\"C-f\">HOME S-END</command></mode></keybind>",
         "Ctrl up, HOME down, HOME up, Shift up, Shift down, END down, END up, Shift up, Ctrl down"},
        {"mode-for-other-windows-leaves-key-alone",
         "<keybind><mode cls=\"Button\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode>"
         "</keybind>",
         ""},
        {"first-mode-without-filters-hides-later-modes",
         "<keybind><mode></mode><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>"
         "</mode></keybind>",
         ""},
        {"empty-sequence-releases-and-restores-ctrl-only",
         "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\"/></mode></keybind>",
         "Ctrl up, Ctrl down"},
        {"file-absent-binds-nothing", nullptr, ""},
        {"empty-file-binds-nothing", "", ""},
        {"file-without-keybind-binds-nothing", "<keybinds><mode cls=\"Edit\"></mode></keybinds>", ""},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        TempFolder folder;
        if (c.file) folder.Write("kbkey.xml", c.file);
        sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));

        EXPECT_EQ(DllMain(Instance, DLL_PROCESS_ATTACH, nullptr), TRUE) << c.behaviour;
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{WindowsPath(folder.PathOf("kbkey.xml"))})
            << c.behaviour << ": one debug line, the binding file's path alone";
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
        // The first key-down builds the table and is itself the first key it acts on.
        EXPECT_KEYSTROKES(PressCtrlFInEdit(), c.expected) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour << ": the file is released";
        EXPECT_EQ(sim::DebugOutput().size(), 1u) << c.behaviour << ": the key-down writes no debug line";
    }
}

TEST(Attach, FolderPathThatLeavesNoRoomForTheName) {
    struct Case {
        const char* behaviour;
        size_t folderLength;
        bool loads;
        const char* debugTail;  // what follows the folder's path in the debug line
    };
    const Case cases[] = {
        {"folder-of-249-bytes-loads", 249, true, "\\kbkey.xml"},
        {"folder-of-250-bytes-keeps-the-backslash-and-loads-nothing", 250, false, "\\"},
        {"folder-of-253-bytes-loads-nothing", 253, false, "\\"},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        TempFolder base;
        std::string folder = FolderOfLength(base, c.folderLength);
        ASSERT_EQ(folder.size(), c.folderLength) << c.behaviour;
        WriteBindingFiles(base, folder);
        // A short module name, so that the module's own path still fits in MAX_PATH.
        sim::SetModuleFileName(WindowsPath(folder + "/k.dll"));

        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{WindowsPath(folder) + c.debugTail}) << c.behaviour;
        EXPECT_KEYSTROKES(PressCtrlFInEdit(), c.loads ? PressedRight : "") << c.behaviour;
        EXPECT_EQ(BindingTable.size(), c.loads ? 1u : 0u) << c.behaviour;
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
}

// GetModuleFileNameA cuts a path that does not fit and may leave it without a NUL. The part that
// came back names some other folder (or the right one, by luck of where the cut fell): nothing
// is loaded from it, and the debug line shows the module path as far as it came.
TEST(Attach, ModulePathThatDoesNotFitLoadsNothing) {
    struct Case {
        const char* behaviour;
        size_t modulePathLength;
        bool loads;
    };
    const Case cases[] = {
        {"module-path-of-259-bytes-loads", 259, true},
        {"module-path-of-260-bytes-loads-nothing", 260, false},
        {"module-path-of-300-bytes-loads-nothing", 300, false},
    };
    const std::string moduleName = "/keybind.dll";
    for (const Case& c : cases) {
        StartFreshProcess();
        TempFolder base;
        std::string folder = FolderOfLength(base, c.modulePathLength - moduleName.size());
        WriteBindingFiles(base, folder);
        std::string modulePath = WindowsPath(folder + moduleName);
        ASSERT_EQ(modulePath.size(), c.modulePathLength) << c.behaviour;
        sim::SetModuleFileName(modulePath);

        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        std::string expectedLine = c.loads ? WindowsPath(folder + "/kbkey.xml") : modulePath.substr(0, MAX_PATH - 1);
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{expectedLine}) << c.behaviour;
        EXPECT_KEYSTROKES(PressCtrlFInEdit(), c.loads ? PressedRight : "") << c.behaviour;
        EXPECT_EQ(BindingTable.size(), c.loads ? 1u : 0u) << c.behaviour;
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
}

// Without a path of its own, the module would have only the name, which opens the kbkey.xml of the
// program's current folder: one planted there must remap nothing. The debug line shows the path as
// far as it came, which is nothing.
TEST(Attach, WithoutAModulePathNothingIsRead) {
    TempFolder current;
    current.Write("kbkey.xml", "<keybind><mode><command type=\"keyseq\" trigger=\"x\">y</command></mode></keybind>");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(current.Path());
    sim::SetModuleFileName("");
    sim::StartCallLog();
    DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
    // The planted file binds x: at the first key-down, where a table would be built, nothing is read.
    Arrange(InEdit);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
    Keybind_HookProc(HC_ACTION, 'X', KeyDownLParam);
    EXPECT_KEYSTROKES(sim::KeyEvents(), "");
    std::filesystem::current_path(before);
    EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{""});
    EXPECT_TRUE(BindingTable.empty());
    for (const std::string& call : sim::Calls()) EXPECT_EQ(call.rfind("CreateFileA", 0), std::string::npos) << call;
    EXPECT_EQ(KeyNameTable.size(), 49u);
}

// DllMain runs under the loader lock, where USER32 is not to be called: the attach composes the
// path and writes the debug line with KERNEL32 alone, and the table, whose building asks VkKeyScanA
// for every one-character key, is built at the first key-down, which then acts as before.
TEST(Attach, CallsNothingOfUser32) {
    size_t before = sim::User32Calls();
    ParseKeySpec("f");
    ASSERT_EQ(sim::User32Calls(), before + 1) << "the count sees VkKeyScanA, which the call log leaves out";

    // Shift_JIS "\x82\xA0" is a double-byte character: the path's separators are found by
    // stepping over it whole, as CharNextA would step, but without USER32.
    const std::string doubleByteFolder = "\x82\xA0";
    struct Case {
        const char* behaviour;
        unsigned codePage;
        const char* folder;  // below the temporary folder; null: the module path does not fit
        const char* expected;
    };
    const Case cases[] = {
        {"binding-file-beside-the-module", 1252, "", PressedRight},
        {"double-byte-folder-name", 932, doubleByteFolder.c_str(), PressedRight},
        {"module-path-that-does-not-fit", 1252, nullptr, ""},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        sim::SetCodePage(c.codePage);
        TempFolder base;
        std::string folder = base.Path();
        if (c.folder == nullptr) {
            folder = FolderOfLength(base, MAX_PATH);
        } else if (c.folder[0] != '\0') {
            folder += "/" + std::string(c.folder);
            std::filesystem::create_directory(folder);
        }
        WriteBindingFiles(base, folder);
        sim::SetModuleFileName(WindowsPath(folder + "/keybind.dll"));

        before = sim::User32Calls();
        EXPECT_EQ(DllMain(Instance, DLL_PROCESS_ATTACH, nullptr), TRUE) << c.behaviour;
        EXPECT_EQ(sim::User32Calls(), before) << c.behaviour << ": the attach called USER32";
        EXPECT_EQ(sim::DebugOutput().size(), 1u) << c.behaviour;
        EXPECT_KEYSTROKES(PressCtrlFInEdit(), c.expected) << c.behaviour;
    }
}

// What another thread's key-down saw while the first one built the table.
std::atomic<int> otherThreadStep{0};  // 0 not yet, 1 running, 2 done
LRESULT otherThreadResult = 0;
bool otherThreadFoundTableEmpty = false;

// A key-down on another thread while the first key-down builds the table does not wait for it: it
// goes on with the table in use, empty until the building hands its table over, so its key finds
// no binding and is passed on as it came. The building thread's own key then fires.
TEST(Attach, AKeyDownWhileTheFirstTableIsBuiltPassesItsKeyOn) {
    TempFolder folder;
    folder.Write("kbkey.xml", EditCtrlF);
    sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));
    DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
    Arrange(InEdit);
    sim::SetKeyDown(VK_CONTROL);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
    sim::SetNextHookResult(77);
    otherThreadStep = 0;
    sim::StartCallLog();
    // The building begins with a look for published bindings: there the other key-down comes.
    sim::WatchCalls([] {
        if (otherThreadStep.load() != 0 || sim::Calls().back().rfind("OpenFileMappingA(", 0) != 0) return;
        otherThreadStep = 1;
        std::thread other([] {
            otherThreadFoundTableEmpty = TableReader().table().empty();
            otherThreadResult = Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam);
        });
        other.join();
        otherThreadStep = 2;
    });
    const LRESULT result = Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam);
    sim::WatchCalls(nullptr);

    ASSERT_EQ(otherThreadStep.load(), 2) << "the first key-down looked for no published bindings";
    EXPECT_TRUE(otherThreadFoundTableEmpty) << "the table in use while the first is built";
    EXPECT_EQ(otherThreadResult, 77) << "the other key is passed on, and the next hook's answer returned";
    const sim::NextHookCall passed{SharedHookHandle, HC_ACTION, 'F', KeyDownLParam};
    EXPECT_EQ(sim::NextHookCalls(), (std::vector<sim::NextHookCall>{passed, passed})) << "both keys, as they came";
    EXPECT_KEYSTROKES(sim::KeyEvents(), PressedRight) << "only the building thread's key fires";
    EXPECT_EQ(result, 77);
    EXPECT_EQ(BindingTable.size(), 1u);
}

// Two threads' first key-downs at once, with no lock: whichever builds the table builds it once,
// its key fires, and the other's key fires too or is passed on untouched, by whether the table was
// handed over before it looked. Many fresh processes, so that the second key-down comes at many
// moments of the building (under ThreadSanitizer, of every access it makes).
TEST(Attach, TwoFirstKeyDownsAtOnceBuildTheTableOnce) {
    TempFolder folder;
    folder.Write("kbkey.xml", EditCtrlF);
    const std::string bindingFile = WindowsPath(folder.PathOf("kbkey.xml"));
    for (int round = 0; round < 200; ++round) {
        StartFreshProcess();
        sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));
        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        Arrange(InEdit);
        // Ctrl is down for each thread but let go in the input stream, which the two share: so
        // neither firing presses it again, which would change what the other finds held.
        sim::SetKeyReleased(VK_CONTROL);
        SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
        sim::StartCallLog();
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        auto press = [&] {
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam);
        };
        std::thread first(press);
        std::thread second(press);
        while (ready.load() < 2) std::this_thread::yield();
        go = true;
        first.join();
        second.join();

        int opens = 0;
        for (const std::string& call : sim::Calls()) opens += call == "CreateFileA(\"" + bindingFile + "\")";
        ASSERT_EQ(opens, 1) << "round " << round << ": the file is read once";
        ASSERT_EQ(BindingTable.size(), 1u) << "round " << round << ": the table is built once";
        ASSERT_EQ(sim::NextHookCalls().size(), 2u) << "round " << round << ": both keys are passed on";
        int fired = 0;
        int released = 0;
        for (const sim::KeyEvent& e : sim::KeyEvents()) {
            fired += KeystrokeText(e) == "RIGHT down";
            released += KeystrokeText(e) == "RIGHT up";
        }
        ASSERT_TRUE(fired == 1 || fired == 2) << "round " << round << ": " << fired << " firings";
        ASSERT_EQ(released, fired) << "round " << round;
    }
}

}  // namespace
