// The module's entry point and its control exports.
#include "module/module.h"

#include "bindings/live_table.h"
#include "bindings/load_bindings.h"
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"

HINSTANCE ModuleInstance = nullptr;
bool HookInstalledHere = false;
HHOOK OwnHook = nullptr;

// Called under the loader lock, so it calls KERNEL32 alone: the binding table, whose building calls
// USER32, is built at the first key-down (load_bindings.h).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        AttachTypeAhead();
        AttachBindings(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // FreeLibrary: the module goes and the process stays, so what it holds goes back. When
        // the process is ending instead (reserved not null), its other threads were ended
        // wherever they stood, inside a key-down holding a table or halfway through a heap call:
        // nothing is freed or closed, and the system takes back the whole process.
        DetachTypeAhead();
        ReleaseLiveTables();
    }
    // Recorded for every notification, detach included: it is always this module's own handle.
    ModuleInstance = instance;
    return TRUE;
}

extern "C" int Keybind_SetHook() {
    // Installed already: a second hook would only make every key act twice.
    if (OwnHook != nullptr) return 1;
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, Keybind_HookProc, ModuleInstance, 0);
    // A failed install leaves the shared handle as it was: a hook installed before still passes its
    // events on with it.
    if (hook == nullptr) return 0;
    OwnHook = hook;
    SharedHookHandle = hook;
    InterlockedExchange(&SharedSkippedCalls, 0);
    // Once a hook was installed from this process, this process is the host for good: an earlier
    // hook of another process may outlive the removal of this one.
    HookInstalledHere = true;
    return 1;
}

extern "C" int Keybind_FreeHook() {
    if (!UnhookWindowsHookEx(OwnHook)) return 0;  // still installed: the host may call again
    if (SharedHookHandle == OwnHook) SharedHookHandle = nullptr;
    OwnHook = nullptr;
    return 1;
}

extern "C" int Keybind_NotifyBindings() {
    InterlockedIncrement(&SharedBindingsHint);
    return 1;
}

extern "C" int Keybind_SkippedCalls() { return LoadInterlocked(SharedSkippedCalls); }
