// What the tests on the simulated machine say and compare: desktops of windows, key presses, the
// keystrokes that the module synthesised and the calls that it made, each compared side by side
// with what a table expects. Native only.
#pragma once

#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lParam of a key press: repeat count 1 and a scan code, going down; an auto-repeat (previous
// state down); a release (previous state down, being released).
const LPARAM KeyDownLParam = 0x00210001;
const LPARAM RepeatLParam = 0x40210001;
const LPARAM KeyUpLParam = LPARAM(0xC0210001u);

// The windows of a key press: the focus window's class, its parent's, and the foreground window's,
// each in a window of its own; a null class means there is no such window. They belong to the
// current process.
struct Desktop {
    const char* focus;
    const char* parent;
    const char* foreground;
};

// An Edit control in a dialog, in a frame window that has the foreground.
const Desktop InEdit{"Edit", "Dialog", "Frame"};

// Adds the desktop's windows to the machine and gives them the focus and the foreground.
void Arrange(const Desktop& desktop);

// The hook handle that PrepareKeyPress gives the module, as a host's SetWindowsHookExA would.
HHOOK const TestHookHandle = reinterpret_cast<HHOOK>(0x5150);

// A fresh process, attached, whose table is these rows and whose hook handle is TestHookHandle, on a machine
// showing this desktop, with these keys down (held: for the thread and in the input stream;
// released: for the thread only, their release pending in the input stream).
void PrepareKeyPress(const std::vector<ModeRow>& modes, const Desktop& desktop, const std::vector<int>& held,
                     const std::vector<int>& released = {});

// A path as the module sees it: with backslashes, which the simulated CreateFileA turns back into
// slashes when it opens the file.
std::string WindowsPath(std::string path);

// One keystroke by name: "LCtrl up", "RIGHT down", "RCtrl down (extended)", "mask down", with any
// scan code, other flags, a chain depth other than 1 ("(depth 2)") or other extra information in
// brackets.
std::string KeystrokeText(const sim::KeyEvent& event);

// Success when the keystrokes are those that expected lists, as KeystrokeText separated by ", "
// ("LCtrl up, RIGHT down, RIGHT up, LCtrl down"; empty for none); otherwise both side by side.
testing::AssertionResult SameKeystrokes(const char* actualExpression, const char* expectedExpression,
                                        const std::vector<sim::KeyEvent>& actual, const std::string& expected);
#define EXPECT_KEYSTROKES(actual, expected) EXPECT_PRED_FORMAT2(SameKeystrokes, actual, expected)

// Success when the call log holds exactly the expected lines; otherwise both side by side.
testing::AssertionResult SameCalls(const char* actualExpression, const char* expectedExpression,
                                   const std::vector<std::string>& actual, const std::vector<std::string>& expected);
#define EXPECT_CALLS(actual, expected) EXPECT_PRED_FORMAT2(SameCalls, actual, expected)
