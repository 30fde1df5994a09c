// The keyboard hook procedure and the keystroke synthesis it uses.
#pragma once

#include "platform/win32.h"

// The hook handle that Keybind_SetHook stored, shared by every process that maps the module.
extern HHOOK SharedHookHandle;

// True in the process whose Keybind_SetHook installed a hook (the host), false elsewhere.
// Per process, not shared.
extern bool HookInstalledHere;

extern "C" LRESULT CALLBACK Keybind_HookProc(int code, WPARAM wParam, LPARAM lParam);
