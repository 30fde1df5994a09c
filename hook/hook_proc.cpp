// The keyboard hook procedure: on a key-down, the first mode that accepts the focus window, its
// parent and the foreground window decides; a bound trigger releases its modifiers, types its
// sequence and presses again the modifiers that the user still holds, ahead of the keys typed after
// it, which follow in their order. Every event is passed on, but the key-down of a trigger whose
// binding replaces it. No allocation and no lock; what lasts between calls is this thread's mark
// while it takes typed-ahead keys out, and what the module learnt of the system's queue.
#include "hook/hook_proc.h"

#include "bindings/binding_table.h"
#include "bindings/live_table.h"
#include "hook/chain_depth.h"
#include "hook/key_message.h"
#include "hook/key_synthesis.h"
#include "hook/type_ahead.h"

namespace {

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
    // The message's key, in the low byte of wParam, as a KeyCode's.
    return static_cast<KeyCode>(code | VirtualKeyOf(static_cast<KeyCode>(wParam)));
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
bool IsMaskKey(WPARAM wParam) { return VirtualKeyOf(wParam) == MaskKey; }

// A bound trigger went down. The keys typed after it are taken out of the queue first, so that the
// binding's keystrokes go ahead of them; then, unless the trigger came from a chain of bindings as
// deep as they may go, the binding fires. True when it fired.
__attribute__((noinline)) bool Fire(const Binding& binding, KeyCode live, WPARAM wParam, LPARAM lParam) {
    // Read before anything is sent, so that the modifiers held are the user's own; and before the
    // keys behind the trigger are taken, since asking for the input stream's state lets the
    // system queue keys typed meanwhile (Wine does), which the taking then finds. Between the
    // taking and the sending nothing may let keys in ahead of the binding's.
    HeldModifiers held = ReadHeldModifiers(live);
    TypedAhead ahead;
    bool more = TakeTypedAhead(wParam, lParam, ahead);
    NoteKeptReleases(held, ahead);
    const int depth = ChainDepthOf(ahead.triggerExtra);
    const bool fires = depth < ChainLimit;
    KeyBatch batch;
    StartBatch(batch, ChainExtra(depth + 1));
    if (more) AddOverflowMark(batch);
    if (fires) {
        ReleaseModifiers(batch, held);
        for (int step : binding.sequence) SendKeyCode(batch, step);
        // Without this, Windows would count the modifiers as up while the user still holds them,
        // and the next tap of the key (or a key typed ahead) would arrive without them.
        RestoreModifiers(batch, held);
    }
    // The keys beyond the room follow in rounds, each behind the last.
    for (bool sent = SendWithTypedAhead(batch, ahead); more && sent; sent = SendWithTypedAhead(batch, ahead))
        more = TakeMoreTypedAhead(ahead);
    return fires;
}

}  // namespace

extern "C" LRESULT CALLBACK Keybind_HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION) return CallNextHookEx(SharedHookHandle, code, wParam, lParam);
    // This thread is taking its typed-ahead keys out: the message goes to that taking as it is; the
    // next hooks hear of it when it is sent again.
    if (TypedAhead* taking = TypedAheadOfThisThread()) {
        ++taking->hooked;
        return 0;
    }
    if (!IsKeyUp(lParam) && !IsMaskKey(wParam) && !IsMarshalledFromOtherProcess()) {
        if (BindingsMayHaveChanged()) TakeUpPublishedBindings();
        const TableReader reader;
        WindowClasses context;
        GatherContext(context);
        if (const BindingMode* mode = FindMode(reader.table(), context)) {
            KeyCode live = LiveKeyCode(wParam);
            if (const Binding* binding = FindBinding(*mode, live)) {
                // The program never sees this key-down, so its own command on the key stays
                // closed; the key-up goes on as usual.
                if (Fire(*binding, live, wParam, lParam) && binding->replace) return 1;
            }
        }
    }
    return CallNextHookEx(SharedHookHandle, HC_ACTION, wParam, lParam);
}
