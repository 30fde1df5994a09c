// The module in a chain of hooks of both bitnesses, as kbhost (32-bit, keybind.dll) and its twin
// kbhost64 (64-bit, keybind64.dll) install them, installed in either order: which programs are
// remapped, and what Keybind_SkippedCalls tells the host. The twin's hook stands in as a procedure
// that notes the process it runs in and passes every message on.
#include "module/module.h"

#include "bindings/binding_table.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <vector>

namespace {

const DWORD Kbhost = 100;    // 32-bit: keybind.dll, the module under test
const DWORD Kbhost64 = 101;  // 64-bit: the twin
const DWORD Program32 = 300;
const DWORD Program64 = 400;

std::vector<DWORD> TwinRanIn;

LRESULT CALLBACK TwinHook(int code, WPARAM wParam, LPARAM lParam) {
    const bool typedKeyDown = code == HC_ACTION && wParam == 'F' && (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    if (typedKeyDown) TwinRanIn.push_back(GetCurrentProcessId());
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallModule() {
    sim::SetCurrentProcessId(Kbhost);
    ASSERT_EQ(Keybind_SetHook(), 1);
}

void InstallTwin() {
    sim::SetCurrentProcessId(Kbhost64);
    ASSERT_NE(SetWindowsHookExA(WH_KEYBOARD, TwinHook, reinterpret_cast<HINSTANCE>(0x20000000), 0), nullptr);
}

// Ctrl+F typed in an Edit control of the program, which takes its keys: the keystrokes the module
// sent for it, and the processes the twin's hook ran in for the key-down of F (not for the keys
// that the module sent, which come back through the chain).
struct Press {
    std::vector<sim::KeyEvent> sent;
    std::vector<DWORD> twinRanIn;
};

Press PressCtrlFIn(DWORD program) {
    sim::SetCurrentProcessId(program);
    HWND frame = sim::AddWindow("Frame", nullptr, program);
    sim::SetFocusWindow(sim::AddWindow("Edit", frame, program));
    sim::SetForegroundWindow(frame);
    sim::ClearKeyEvents();
    TwinRanIn.clear();
    sim::TypeKey('F', true);
    sim::TypeKey('F', false);
    sim::ProgramTakesKeys();
    return Press{sim::KeyEvents(), TwinRanIn};
}

enum class Order { TwinFirst, ModuleFirst };

TEST(HookChain, BothBitnessesInEitherOrder) {
    const char* const remapped = "LCtrl up, RIGHT down, RIGHT up, LCtrl down";
    const std::vector<DWORD> none;
    struct Row {
        const char* behaviour;
        Order order;
        sim::AfterMarshalledHook rule;
        const char* program32Keys;        // what the module sent for Ctrl+F in the 32-bit program
        std::vector<DWORD> twinFor32;     // where the twin ran for it
        std::vector<DWORD> twinFor64;     // and for the 64-bit program
        int skipped;                      // Keybind_SkippedCalls after both presses
    };
    const Row rows[] = {
        // The documented order: the 32-bit hook ahead runs in the 32-bit program and then the twin
        // on kbhost64's thread; in the 64-bit program it runs on kbhost's thread, which passes the
        // key on, and then the twin runs in the program.
        {"32-bit-hook-ahead-reaches-both-bitnesses", Order::TwinFirst,
         sim::AfterMarshalledHook::RunsOnItsHostsThread, remapped, {Kbhost64}, {Program64}, 0},
        {"32-bit-hook-ahead-where-both-are-called", Order::TwinFirst, sim::AfterMarshalledHook::RunsInProgram,
         remapped, {Kbhost64}, {Program64}, 0},
        // Wine 8 ends the chain behind a hook that ran on its host's thread: the 64-bit program is
        // not reached, and nothing reaches kbhost for a 32-bit program, so nothing is counted.
        {"32-bit-hook-ahead-under-wine-reaches-32-bit-programs-alone", Order::TwinFirst,
         sim::AfterMarshalledHook::ChainEnds, remapped, {Kbhost64}, none, 0},
        // The twin's hook ahead: in the 32-bit program it runs on kbhost64's thread, and where the
        // system then calls keybind.dll on kbhost's thread instead of in the program, the program
        // is not remapped and kbhost counts its key-down.
        {"64-bit-hook-ahead-skipping-the-32-bit-program-is-counted", Order::ModuleFirst,
         sim::AfterMarshalledHook::RunsOnItsHostsThread, "", {Kbhost64}, {Program64}, 1},
        {"64-bit-hook-ahead-where-both-are-called-counts-nothing", Order::ModuleFirst,
         sim::AfterMarshalledHook::RunsInProgram, remapped, {Kbhost64}, {Program64}, 0},
        // A chain that ends there leaves the 32-bit program without the module, and no call of it
        // reaches kbhost to count: what Wine does cannot be seen in the count.
        {"64-bit-hook-ahead-under-wine-reaches-64-bit-programs-alone", Order::ModuleFirst,
         sim::AfterMarshalledHook::ChainEnds, "", {Kbhost64}, {Program64}, 0},
    };
    for (const Row& row : rows) {
        StartFreshProcess();
        sim::SetHookChain(sim::HookChain::Walked);
        sim::SetAfterMarshalledHook(row.rule);
        sim::SetProcessBitness(Kbhost64, 64);
        sim::SetProcessBitness(Program64, 64);
        sim::SetKeyDown(VK_LCONTROL);
        BindingTable = BuildBindingTable({{"Edit", "", "", {{"C-f", "RIGHT"}}}});
        if (row.order == Order::TwinFirst) {
            InstallTwin();
            InstallModule();
        } else {
            InstallModule();
            InstallTwin();
        }
        const Press in32 = PressCtrlFIn(Program32);
        EXPECT_KEYSTROKES(in32.sent, row.program32Keys) << row.behaviour;
        EXPECT_EQ(in32.twinRanIn, row.twinFor32) << row.behaviour;
        const Press in64 = PressCtrlFIn(Program64);
        EXPECT_KEYSTROKES(in64.sent, "") << row.behaviour << ": keybind.dll never acts for a 64-bit program";
        EXPECT_EQ(in64.twinRanIn, row.twinFor64) << row.behaviour;
        EXPECT_EQ(Keybind_SkippedCalls(), row.skipped) << row.behaviour;
    }
}

}  // namespace
