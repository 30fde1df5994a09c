// The module's frame: its entry point, its exports and its per-process instance handle.
#pragma once

#include "platform/win32.h"

// This process's instance handle of the module, recorded by DllMain.
extern HINSTANCE ModuleInstance;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" int Keybind_SetHook();
extern "C" int Keybind_FreeHook();
