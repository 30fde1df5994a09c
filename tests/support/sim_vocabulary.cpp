/*
 * Sets the simulated machine up for one key press and turns what the module did there into text
 * that can be compared. PrepareKeyPress starts from a fresh process, gives the module its hook
 * handle and binding table, and then lays out the windows and the key state. Afterwards the
 * comparisons turn each recorded key event into a phrase and leave the line-by-line verdict, with
 * its two columns, to SameLines.
 */
#include "tests/support/sim_vocabulary.h"

#include "hook/chain_depth.h"
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"
#include "tests/support/key_names.h"
#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"

void Arrange(const Desktop& desktop) {
    HWND parent = desktop.parent ? sim::AddWindow(desktop.parent) : nullptr;
    // The parent has to exist before this line, because the focus window is created with its
    // handle.
    HWND focus = desktop.focus ? sim::AddWindow(desktop.focus, parent) : nullptr;
    HWND foreground = desktop.foreground ? sim::AddWindow(desktop.foreground) : nullptr;
    sim::SetFocusWindow(focus);
    sim::SetForegroundWindow(foreground);
}

void PrepareKeyPress(const std::vector<ModeRow>& modes, const Desktop& desktop, const std::vector<int>& held,
                     const std::vector<int>& released) {
    // The reset comes first: it clears the module's globals and the simulated machine, so whatever
    // was set before it would be lost.
    StartFreshProcess();
    AttachTypeAhead();
    SharedHookHandle = TestHookHandle;
    BindingTable = BuildBindingTable(modes);
    Arrange(desktop);
    for (int vk : held) sim::SetKeyDown(vk);
    for (int vk : released) sim::SetKeyReleased(vk);
}

std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string KeystrokeText(const sim::KeyEvent& event) {
    std::string out = VirtualKeyText(event.vk) + ((event.flags & KEYEVENTF_KEYUP) ? " up" : " down");
    if (event.flags & KEYEVENTF_EXTENDEDKEY) out += " (extended)";
    // Key-up and extended have words of their own; the bits left over are printed as a number, so
    // an unexpected flag fails the comparison.
    const DWORD otherFlags = event.flags & ~DWORD(KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY);
    if (event.scan != 0) out += " (scan " + std::to_string(event.scan) + ")";
    if (otherFlags != 0) out += " (flags " + std::to_string(otherFlags) + ")";
    // Keys that a binding sends for a typed key carry the mark of depth 1, and say nothing of it.
    if (ChainDepthOf(event.extra) > 1) out += " (depth " + std::to_string(ChainDepthOf(event.extra)) + ")";
    else if (event.extra != 0 && event.extra != ChainExtra(1)) out += " (extra " + std::to_string(event.extra) + ")";
    return out;
}

testing::AssertionResult SameKeystrokes(const char*, const char*, const std::vector<sim::KeyEvent>& actual,
                                        const std::string& expected) {
    std::vector<std::string> lines;
    for (const sim::KeyEvent& event : actual) lines.push_back(KeystrokeText(event));
    return SameLines("the keystrokes", SplitAt(expected, ", "), lines);
}

testing::AssertionResult SameCalls(const char*, const char*, const std::vector<std::string>& actual,
                                   const std::vector<std::string>& expected) {
    return SameLines("the calls", expected, actual);
}
