// The keyboard hook procedure: on a key-down, the first mode that accepts the focus window, its
// parent and the foreground window decides; a bound trigger releases its modifiers, types its
// sequence and presses again the modifiers that the user still holds, ahead of the keys typed after
// it, which follow in their order. Every event is passed on, but the key-down of a trigger whose
// binding replaces it. No allocation and no lock; what lasts between calls is this thread's mark
// while it takes typed-ahead keys out, the process's room for them (claimed with an interlocked
// flag, never waited for), and what the module learnt of the system's queue.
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

// Whether a process runs with this module's bitness: both run under WOW64 (32-bit programs on
// 64-bit Windows), or neither does. False when the process cannot be asked.
bool HasThisBitness(DWORD process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) return false;
    BOOL wow64 = FALSE;
    BOOL ownWow64 = FALSE;
    const bool known = IsWow64Process(handle, &wow64) && IsWow64Process(GetCurrentProcess(), &ownWow64);
    CloseHandle(handle);
    return known && (wow64 != FALSE) == (ownWow64 != FALSE);
}

// On 64-bit Windows the hook of one bitness is called for programs of the other bitness inside
// the host that installed it, not inside the program: there the focus and parent windows are the
// host's, so the context would be wrong. The twin module of the other bitness handles those keys
// inside the program itself, so here they are only passed on. In the host's own windows, and in
// every other process, the hook acts as usual.
//
// A call that reaches the host for a program of this module's own bitness means that the system
// did not run the hook inside that program (a hook of the other bitness ahead of this one in the
// chain passed the key on from its own host): it is counted for the host to report, and passed on
// all the same, since the context here is the host's.
bool IsMarshalledFromOtherProcess() {
    if (!HookInstalledHere) return false;
    DWORD owner = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &owner);
    if (owner == GetCurrentProcessId()) return false;
    if (owner != 0 && HasThisBitness(owner)) InterlockedIncrement(&SharedSkippedCalls);
    return true;
}

// The key that the module taps to mask a release of Alt or Windows comes back through the hook;
// it is never looked up, so no binding can take it.
bool IsMaskKey(WPARAM wParam) { return VirtualKeyOf(wParam) == MaskKey; }

// The chain depth of a trigger that was not taken out of the queue: a key with a scan code came
// from a keyboard; one without, from a program, whose extra information the hook is given.
int UntakenTriggerDepth(LPARAM lParam) {
    return ScanCodeOf(lParam) == 0 ? ChainDepthOf(static_cast<ULONG_PTR>(GetMessageExtraInfo())) : 0;
}

// The binding's keystrokes, with the trigger's modifiers let go around them, into batch; the taps
// that put the lock keys typed ahead right go between the release and the binding's keys, so that
// they are typed with no modifier and the binding's keys already in the lock state they had.
void AddBindingKeys(KeyBatch& batch, const Binding& binding, const HeldModifiers& held, const TypedAhead* ahead) {
    ReleaseModifiers(batch, held);
    if (ahead != nullptr) AddLockCompensation(batch, *ahead);
    for (int step : binding.sequence) SendKeyCode(batch, step);
    // Without this, Windows would count the modifiers as up while the user still holds them,
    // and the next tap of the key (or a key typed ahead) would arrive without them.
    RestoreModifiers(batch, held);
}

// Another thread of this process is firing and holds the room for typed-ahead keys: nothing is
// taken, and the binding's keys go in behind whatever is queued. They may land after keys typed
// after the trigger, but they never split a chord of the user's (no queued key is touched) and
// leave no modifier down that the user has let go.
bool FireBehindTheQueue(const Binding& binding, const HeldModifiers& held, LPARAM lParam) {
    const int depth = UntakenTriggerDepth(lParam);
    if (depth >= ChainLimit) return false;
    KeyBatch batch;
    StartBatch(batch, ChainExtra(depth + 1));
    BYTE state[256];
    GetKeyboardState(state);
    SeedModifiers(batch, ModifierKeysDown(state));
    AddBindingKeys(batch, binding, held, nullptr);
    ReleaseModifiersLeftDown(batch, true, ReadModifiersInInput());
    SendBatch(batch);
    return true;
}

// A bound trigger went down. Every key typed after it is taken out of the queue first, so that the
// binding's keystrokes go ahead of them; then, unless the trigger came from a chain of bindings as
// deep as they may go, the binding fires, and the kept keys follow in the same SendInput call.
// True when it fired. Not inlined: the batch's local room is a few kilobytes of stack, which only
// a firing needs, not every key that passes the hook.
__attribute__((noinline)) bool Fire(const Binding& binding, KeyCode live, WPARAM wParam, LPARAM lParam) {
    // Read before anything is sent, so that the modifiers held are the user's own; and before the
    // keys behind the trigger are taken, which moves the thread's key state.
    HeldModifiers held = ReadHeldModifiers(live);
    FiringRoom* room = ClaimFiringRoom();
    if (room == nullptr) return FireBehindTheQueue(binding, held, lParam);
    TypedAhead& ahead = room->ahead;
    bool more = TakeTypedAhead(wParam, lParam, ahead);
    // Which modifiers the user still holds, as read at the last look at the queue: as close to the
    // sending as it can be without letting input in.
    NoteStillHeld(held, ahead.heldInInput);
    NoteKeptKeys(held, ahead);
    const int depth = ChainDepthOf(ahead.triggerExtra);
    const bool fires = depth < ChainLimit;
    KeyBatch batch;
    StartBatch(batch, ChainExtra(depth + 1), room->inputs, FiringRoom::InputRoom);
    SeedModifiers(batch, ModifierKeysDown(ahead.keyState));
    if (more) AddOverflowMark(batch);
    if (fires)
        AddBindingKeys(batch, binding, held, &ahead);
    else
        AddLockCompensation(batch, ahead);
    BYTE carried = 0;
    bool sent = SendWithTypedAhead(batch, ahead, !more, &carried);
    // The keys beyond the room follow in rounds, each behind the last.
    while (more && sent) {
        more = TakeMoreTypedAhead(ahead);
        StartBatch(batch, ChainExtra(depth + 1), room->inputs, FiringRoom::InputRoom);
        SeedModifiers(batch, 0);
        PressModifierKeys(batch, carried);
        sent = SendWithTypedAhead(batch, ahead, !more, &carried);
    }
    ReleaseFiringRoom();
    return fires;
}

}  // namespace

extern "C" LRESULT CALLBACK Keybind_HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION) return CallNextHookEx(SharedHookHandle, code, wParam, lParam);
    // This thread is taking its typed-ahead keys out, and the system calls the hook for a message
    // taken: it goes to that taking as it is; the next hooks hear of it when it is sent again.
    if (TakingOnThisThread()) return 0;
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
