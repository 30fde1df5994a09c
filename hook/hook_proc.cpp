// The keyboard hook procedure: on a key-down, the first mode that accepts the focus window, its
// parent and the foreground window decides; a bound trigger releases its modifiers, replays its
// sequence and presses again the modifiers that the user still holds. Every event is passed on,
// but the key-down of a trigger whose binding replaces it. No allocation, no lock, no state
// between calls.
#include "hook/hook_proc.h"

#include "bindings/binding_table.h"
#include "hook/key_synthesis.h"

namespace {

// Bit 31 of lParam: the transition state, set while the key is being released.
bool IsKeyUp(LPARAM lParam) { return (static_cast<DWORD>(lParam) & 0x80000000u) != 0; }

void GatherContext(WindowClasses& context) {
    context.cls[0] = '\0';
    GetClassNameA(GetFocus(), context.cls, sizeof context.cls);
    context.parentcls[0] = '\0';
    GetClassNameA(GetParent(GetFocus()), context.parentcls, sizeof context.parentcls);
    context.topcls[0] = '\0';
    GetClassNameA(GetForegroundWindow(), context.topcls, sizeof context.topcls);
}

KeyCode LiveKeyCode(WPARAM wParam) {
    KeyCode code = 0;
    if (GetKeyState(VK_SHIFT) < 0) code |= KeyShift;
    if (GetKeyState(VK_CONTROL) < 0) code |= KeyCtrl;
    if (GetKeyState(VK_MENU) < 0) code |= KeyAlt;
    if (GetKeyState(VK_LWIN) < 0) code |= KeyWin;
    return static_cast<KeyCode>(code | (wParam & 0xFF));
}

// On 64-bit Windows the hook of one bitness is called for programs of the other bitness inside
// the host that installed it, not inside the program: there the focus and parent windows are the
// host's, so the context would be wrong. The twin module of the other bitness handles those keys
// inside the program itself, so here they are only passed on. In the host's own windows, and in
// every other process, the hook acts as usual.
bool IsMarshalledFromOtherProcess() {
    if (!HookInstalledHere) return false;
    DWORD owner = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &owner);
    return owner != GetCurrentProcessId();
}

// The key that the module taps to mask a release of Alt or Windows comes back through the hook;
// it is never looked up, so no binding can take it.
bool IsMaskKey(WPARAM wParam) { return (wParam & 0xFF) == MaskKey; }

}  // namespace

extern "C" LRESULT CALLBACK Keybind_HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION) return CallNextHookEx(SharedHookHandle, code, wParam, lParam);
    if (!IsKeyUp(lParam) && !IsMaskKey(wParam) && !IsMarshalledFromOtherProcess()) {
        WindowClasses context;
        GatherContext(context);
        if (const BindingMode* mode = FindMode(BindingTable, context)) {
            KeyCode live = LiveKeyCode(wParam);
            if (const Binding* binding = FindBinding(*mode, live)) {
                // Read before anything is sent: the modifiers held now are the user's own.
                const HeldModifiers held = ReadHeldModifiers(live);
                ReleaseModifiers(held);
                for (int step : binding->sequence) SendKeyCode(step);
                // Without this, Windows would count the modifiers as up while the user still holds
                // them, and the next tap of the key would arrive without them.
                RestoreModifiers(held);
                // The program never sees this key-down, so its own command on the key stays
                // closed; the key-up goes on as usual.
                if (binding->replace) return 1;
            }
        }
    }
    return CallNextHookEx(SharedHookHandle, HC_ACTION, wParam, lParam);
}
