// Attach end to end on the simulated machine: the kbkey.xml beside the module's path is found,
// named in the one debug line, loaded, and drives the hook procedure.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <string>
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
        {"ctrl-f-in-edit-presses-right", EditCtrlF.c_str(), "Ctrl up, RIGHT down, RIGHT up, Ctrl down"},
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
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour << ": the file is released";
        EXPECT_KEYSTROKES(PressCtrlFInEdit(), c.expected) << c.behaviour;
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
    std::filesystem::current_path(before);
    EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{""});
    EXPECT_TRUE(BindingTable.empty());
    for (const std::string& call : sim::Calls()) EXPECT_EQ(call.rfind("CreateFileA", 0), std::string::npos) << call;
    EXPECT_EQ(KeyNameTable.size(), 49u);
}

}  // namespace
