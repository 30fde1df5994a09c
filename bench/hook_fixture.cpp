/*
 * Sets up the simulated windows and fills BindingTable so that a look-up has to pass every
 * rejecting mode before it reaches the accepting one.
 */
#include "bench/hook_fixture.h"

#include "bindings/binding_table.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/window_classes.h"

#include <cstdio>

namespace {

// Class names that other programs' modes would filter on; none is one of the desktop's.
const char* const OtherClasses[] = {"RichEdit20W", "Scintilla", "ConsoleWindowClass",
                                    "MozillaWindowClass", "SysListView32", "TMemo", "_WwG",
                                    "PuTTY", "Vim", "SunAwtCanvas"};
const int OtherClassCount = sizeof OtherClasses / sizeof OtherClasses[0];

}  // namespace

void ArrangeBenchDesktop() {
    sim::Reset();
    HWND dialog = sim::AddWindow("#32770");
    HWND edit = sim::AddWindow("Edit", dialog);
    HWND top = sim::AddWindow("Notepad");
    sim::SetFocusWindow(edit);
    sim::SetForegroundWindow(top);
    // Set directly, without installing a hook; it comes after the reset and the windows.
    SharedHookHandle = reinterpret_cast<HHOOK>(0x4B42);
}

void FillBenchModes(int modes) {
    BindingTable.clear();
    for (int i = 0; i + 1 < modes; ++i) {
        char cls[64];
        // The number keeps the names distinct when the list repeats: i = 3 gives
        // MozillaWindowClass0 and i = 13 gives MozillaWindowClass1.
        std::snprintf(cls, sizeof cls, "%s%d", OtherClasses[i % OtherClassCount], i / OtherClassCount);
        // Every third mode names the desktop's own top class, so there only cls makes it fail.
        BindingMode& mode = AppendMode(BindingTable, MakeWindowClasses(cls, "", i % 3 == 0 ? "Notepad" : ""));
        SetSequence(mode, KeyCode(KeyCtrl | 'F'), KeySequence{0x27});
    }
    BindingMode& last = AppendMode(BindingTable, MakeWindowClasses("Edit", "", "Notepad"));
    // These 20 letters must include BenchBoundKey and leave out BenchUnboundKey.
    const char keys[] = "ABDEFGHJKLMNPRSTVWXY";
    for (int i = 0; keys[i] != '\0'; ++i)
        SetSequence(last, KeyCode(KeyCtrl | keys[i]), KeySequence{0x24 + i % 4});
}
