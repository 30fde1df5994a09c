// Attach end to end on the simulated machine: the kbkey.xml beside the module's path is found,
// named in the one debug line, loaded, and drives the hook procedure.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_code.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using sim::Down;
using sim::KeyEvent;
using sim::Up;

HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(0x10000000);
const LPARAM KeyDownFlags = 0x00210001;
const BYTE Ctrl = VK_CONTROL, Shift = VK_SHIFT, Home = 0x24, End = 0x23, Right = 0x27;

const std::string EditCtrlF =
    "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode></keybind>";

// The path as the module sees it: with backslashes, which the simulated CreateFileA turns back
// into slashes when it opens the file.
std::string Windows(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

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

class Attach : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Each attach stands for a fresh process: both tables start empty.
    static void Clear() {
        BindingTable.clear();
        KeyNameTable.clear();
        ModuleInstance = nullptr;
        SharedHookHandle = nullptr;
    }
    // Ctrl held and F pressed in an Edit control of a dialog, in a frame window.
    static std::vector<KeyEvent> PressCtrlFInEdit() {
        HWND dialog = sim::AddWindow("Dialog");
        sim::SetFocusWindow(sim::AddWindow("Edit", dialog));
        sim::SetForegroundWindow(sim::AddWindow("Frame"));
        sim::SetKeyDown(VK_CONTROL);
        SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);
        Keybind_HookProc(0, 0x46, KeyDownFlags);
        return sim::KeyEvents();
    }
};

TEST_F(Attach, BindingFileBesideTheModuleDrivesTheHook) {
    struct Case {
        const char* behaviour;
        const char* file;  // null: there is no kbkey.xml
        std::vector<KeyEvent> expected;
    };
    const Case cases[] = {
        {"ctrl-f-in-edit-presses-right", EditCtrlF.c_str(), {Up(Ctrl), Down(Right), Up(Right), Down(Ctrl)}},
        {"parent-and-foreground-filters",
         "<keybind><mode parentcls=\"Dialog\" topcls=\"Frame\">"
         "<command type=\"keyseq\" trigger=\"C-f\">HOME S-END</command></mode></keybind>",
         {Up(Ctrl), Down(Home), Up(Home), Up(Shift), Down(Shift), Down(End), Up(End), Up(Shift), Down(Ctrl)}},
        {"mode-for-other-windows-leaves-key-alone",
         "<keybind><mode cls=\"Button\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode>"
         "</keybind>",
         {}},
        {"first-mode-without-filters-hides-later-modes",
         "<keybind><mode></mode><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>"
         "</mode></keybind>",
         {}},
        {"empty-sequence-releases-and-restores-ctrl-only",
         "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\"/></mode></keybind>",
         {Up(Ctrl), Down(Ctrl)}},
        {"file-absent-binds-nothing", nullptr, {}},
        {"empty-file-binds-nothing", "", {}},
        {"file-without-keybind-binds-nothing", "<keybinds><mode cls=\"Edit\"></mode></keybinds>", {}},
    };
    for (const Case& c : cases) {
        sim::Reset();
        Clear();
        TempFolder folder;
        if (c.file) folder.Write("kbkey.xml", c.file);
        sim::SetModuleFileName(Windows(folder.PathOf("keybind.dll")));

        EXPECT_EQ(DllMain(Instance, DLL_PROCESS_ATTACH, nullptr), TRUE) << c.behaviour;
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{Windows(folder.PathOf("kbkey.xml"))})
            << c.behaviour << ": one debug line, the binding file's path alone";
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour << ": the file is released";
        EXPECT_EQ(sim::Describe(PressCtrlFInEdit()), sim::Describe(c.expected)) << c.behaviour;
    }
}

TEST_F(Attach, FolderPathThatLeavesNoRoomForTheName) {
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
        sim::Reset();
        Clear();
        TempFolder base;
        std::string folder = FolderOfLength(base, c.folderLength);
        ASSERT_EQ(folder.size(), c.folderLength) << c.behaviour;
        WriteBindingFiles(base, folder);
        // A short module name, so that the module's own path still fits in MAX_PATH.
        sim::SetModuleFileName(Windows(folder + "/k.dll"));

        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{Windows(folder) + c.debugTail}) << c.behaviour;
        EXPECT_EQ(BindingTable.size(), c.loads ? 1u : 0u) << c.behaviour;
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
}

// GetModuleFileNameA cuts a path that does not fit and may leave it without a NUL. The part that
// came back names some other folder (or the right one, by luck of where the cut fell): nothing
// is loaded from it, and the debug line shows the module path as far as it came.
TEST_F(Attach, ModulePathThatDoesNotFitLoadsNothing) {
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
        sim::Reset();
        Clear();
        TempFolder base;
        std::string folder = FolderOfLength(base, c.modulePathLength - moduleName.size());
        WriteBindingFiles(base, folder);
        std::string modulePath = Windows(folder + moduleName);
        ASSERT_EQ(modulePath.size(), c.modulePathLength) << c.behaviour;
        sim::SetModuleFileName(modulePath);

        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        std::string expectedLine = c.loads ? Windows(folder + "/kbkey.xml") : modulePath.substr(0, MAX_PATH - 1);
        EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{expectedLine}) << c.behaviour;
        EXPECT_EQ(BindingTable.size(), c.loads ? 1u : 0u) << c.behaviour;
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
}

TEST_F(Attach, WithoutAModulePathTheNameStandsAlone) {
    sim::SetModuleFileName("");
    DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
    EXPECT_EQ(sim::DebugOutput(), std::vector<std::string>{"kbkey.xml"});
    EXPECT_EQ(KeyNameTable.size(), 49u);
}

}  // namespace
