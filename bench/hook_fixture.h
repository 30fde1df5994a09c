// The simulated desktop and binding table that the hook benchmarks and the key-down probe share:
// an edit control in a dialog of Notepad, and a table of N modes of which only the last accepts
// those windows.
#pragma once

#include "platform/win32.h"

// Key-down lParam: repeat count 1, a scan code, key going down.
const LPARAM BenchKeyDownFlags = 0x00100001;

// A letter that the accepting mode does not bind: what most key presses are.
const WPARAM BenchUnboundKey = 'Q';
// A key that the accepting mode binds (Ctrl+F): with Ctrl held it replays one key.
const WPARAM BenchBoundKey = 'F';

// Resets the simulated machine and sets up the windows; Ctrl is not held.
void ArrangeBenchDesktop();

// Replaces BindingTable by modes modes: modes - 1 whose class filters reject the desktop's
// windows, then one that accepts them and binds 20 keys.
void FillBenchModes(int modes);
