// The module's frame: its entry point (DllMain, declared beside the runtime that calls it), its
// exports and its per-process instance handle.
#pragma once

#include "platform/win32.h"
#include "runtime/runtime.h"

// This process's instance handle of the module, recorded by DllMain.
extern HINSTANCE ModuleInstance;

// The hook that this process's Keybind_SetHook installed and its Keybind_FreeHook has not removed;
// null when there is none. Per process: whatever another host does to the shared handle, each host
// can always remove the hook it installed.
extern HHOOK OwnHook;

extern "C" int Keybind_SetHook();
extern "C" int Keybind_FreeHook();
// Tells every process that maps the module to look for newly published bindings at its next
// key-down (published_bindings.h). Always 1.
extern "C" int Keybind_NotifyBindings();
