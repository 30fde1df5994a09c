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
// How many key-downs, since this process's Keybind_SetHook installed the hook, the system passed
// to the host's thread for a program of this module's own bitness, whose in-process call of the
// hook it skipped: on 64-bit Windows, programs of this bitness are then not remapped, because a
// hook of the other bitness stands ahead of this one in the chain (the SetWindowsHookEx remarks
// promise both hooks only with the 32-bit hook ahead). 0 while the chain is whole. Any process
// that maps the module may ask; the host's hook procedure alone counts.
extern "C" int Keybind_SkippedCalls();
