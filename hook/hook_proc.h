// The keyboard hook procedure and the keystroke synthesis it uses.
#pragma once

#include "platform/win32.h"

// The hook handle that Keybind_SetHook stored, shared by every process that maps the module.
extern HHOOK SharedHookHandle;

// The key-downs that reached the host's thread for a program of the module's own bitness, whose
// own in-process call of the hook the system skipped, since the last Keybind_SetHook; shared by
// every process that maps the module, written in the host alone.
extern volatile LONG SharedSkippedCalls;

// True in the process whose Keybind_SetHook installed a hook (the host), false elsewhere.
// Per process, not shared.
extern bool HookInstalledHere;

extern "C" LRESULT CALLBACK Keybind_HookProc(int code, WPARAM wParam, LPARAM lParam);
