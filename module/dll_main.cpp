// The module's entry point and its two control exports.
#include "module/module.h"

#include "bindings/load_bindings.h"
#include "hook/hook_proc.h"

HINSTANCE ModuleInstance = nullptr;
bool HookInstalledHere = false;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        LoadBindings(instance);
    }
    // Recorded for every notification, detach included: it is always this module's own handle.
    ModuleInstance = instance;
    return TRUE;
}

extern "C" int Keybind_SetHook() {
    // A failed install stores null as well, so the handle always tells what this call achieved.
    SharedHookHandle = SetWindowsHookExA(WH_KEYBOARD, Keybind_HookProc, ModuleInstance, 0);
    // Once a hook was installed from this process, this process is the host for good: an earlier
    // hook may outlive a failed second install or the removal of a newer one.
    if (SharedHookHandle != nullptr) HookInstalledHere = true;
    return SharedHookHandle != nullptr ? 1 : 0;
}

extern "C" int Keybind_FreeHook() {
    if (!UnhookWindowsHookEx(SharedHookHandle)) return 0;  // still installed: the host may call again
    SharedHookHandle = nullptr;
    return 1;
}
