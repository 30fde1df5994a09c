// Taking the keys typed ahead of a binding out of the queue, and sending them again after it
// (type_ahead.h).
#include "hook/type_ahead.h"

#include "bindings/key_code.h"
#include "hook/chain_depth.h"
#include "hook/key_message.h"

namespace {

// The thread-local slot that points to the taking on this thread; TLS_OUT_OF_INDEXES when the
// system had none to give, and nothing is taken then.
DWORD TakingSlot = TLS_OUT_OF_INDEXES;

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool SameKeyMessage(const MSG& msg, WPARAM wParam, LPARAM lParam) {
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && (msg.wParam & 0xFFFF) == (wParam & 0xFFFF) &&
           static_cast<DWORD>(msg.lParam) == static_cast<DWORD>(lParam);
}

// Whether the first key message taken out is the trigger itself.
bool IsTheTrigger(const MSG& first, WPARAM wParam, LPARAM lParam) {
    if (!SameKeyMessage(first, wParam, lParam)) {
        if (!IsRepeat(lParam)) QueuedTriggerRule = TriggerRule::TakenFirst;
        return false;
    }
    if (!IsRepeat(lParam)) {
        QueuedTriggerRule = TriggerRule::StaysQueued;
        return true;
    }
    // A repeat and an equal message behind it: the trigger, unless the system is known to take the
    // trigger out first, and this is the next repeat.
    return QueuedTriggerRule != TriggerRule::TakenFirst;
}

// Messages carry the generic Shift, Ctrl and Alt codes; input is sent as the side that was pressed,
// which the scan code (Shift) or the extended flag (Ctrl, Alt) tells.
BYTE SidedKey(BYTE vk, BYTE scan, bool extended) {
    switch (vk) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    }
    return vk;
}

// The input that types a kept key again: its key, scan code, extended flag and direction from the
// message's lParam, and its extra information.
INPUT InputOf(const KeptKey& key) {
    const BYTE scan = ScanCodeOf(key.lParam);
    const bool extended = IsExtended(key.lParam);
    INPUT input;
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = SidedKey(static_cast<BYTE>(key.wParam), scan, extended);
    input.ki.wScan = scan;
    input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (IsKeyUp(key.lParam) ? KEYEVENTF_KEYUP : 0);
    input.ki.time = 0;
    input.ki.dwExtraInfo = key.extra;
    return input;
}

// How many times in a row a look at the queue may find nothing while it still reports keys: a
// look stops early after it has handled a message that another thread sent to this one.
const int EmptyLooks = 3;

// The extra information of the mark that ends the keys left queued when the room filled: a
// release of the mask key, which no program acts on and which no key of the user's carries.
const ULONG_PTR OverflowExtra = ChainMark | 0xFF;

bool IsOverflowMark(const MSG& msg, ULONG_PTR extra) {
    return VirtualKeyOf(msg.wParam) == MaskKey && (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) &&
           extra == OverflowExtra;
}

// Takes key messages out of the queue into ahead, from its start, until the queue is empty, the
// room is full, or (with untilMark) the overflow mark comes out. Messages of other kinds are set
// aside and posted back at the end; the thread's key state is then put back as ahead holds it.
// wParam and lParam: the hook call's, for the first round, whose first key may be the trigger
// itself; null for the later rounds. True when the room filled first.
bool Take(TypedAhead& ahead, const WPARAM* wParam, const LPARAM* lParam, bool untilMark) {
    ahead.count = 0;
    ahead.postedCount = 0;
    if (TakingSlot == TLS_OUT_OF_INDEXES || !TlsSetValue(TakingSlot, &ahead)) return false;
    bool first = wParam != nullptr;
    bool taken = false;
    bool full = false;
    for (int empty = 0;;) {
        if (ahead.count == TypedAhead::Room || ahead.postedCount == TypedAhead::PostedRoom) {
            full = true;
            break;
        }
        MSG msg;
        const int hooked = ahead.hooked;
        if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE)) {
            if (++empty == EmptyLooks || (HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) == 0) break;
            continue;
        }
        empty = 0;
        taken = true;
        if (ahead.hooked == hooked || !IsKeyMessage(msg.message)) {
            ahead.posted[ahead.postedCount++] = msg;
            continue;
        }
        const ULONG_PTR extra = static_cast<ULONG_PTR>(GetMessageExtraInfo());
        if (untilMark && IsOverflowMark(msg, extra)) break;
        if (first) {
            first = false;
            if (IsTheTrigger(msg, *wParam, *lParam)) {
                // The trigger's own extra information; and the key state with the trigger taken.
                ahead.triggerExtra = extra;
                ahead.triggerTaken = true;
                GetKeyboardState(ahead.keyState);
                continue;
            }
        }
        ahead.keys[ahead.count++] = KeptKey{msg.hwnd, msg.message, msg.wParam, msg.lParam, extra};
    }
    TlsSetValue(TakingSlot, nullptr);
    for (int i = 0; i < ahead.postedCount; ++i)
        PostMessageA(ahead.posted[i].hwnd, ahead.posted[i].message, ahead.posted[i].wParam, ahead.posted[i].lParam);
    // Taking messages out moved the thread's key state past them: back to the trigger's, which the
    // binding's keystrokes are built on and the kept keys move on from when they come back.
    if (taken) {
        GetKeyboardState(ahead.keyStateAfter);
        SetKeyboardState(ahead.keyState);
    }
    return full;
}

// Whether the kept key is a release of the held key (a side, or the generic code of either side).
bool Releases(const KeptKey& key, BYTE held) {
    if (!IsKeyUp(key.lParam)) return false;
    const BYTE vk = static_cast<BYTE>(key.wParam);
    return SidedKey(vk, ScanCodeOf(key.lParam), IsExtended(key.lParam)) == held || vk == held;
}

}  // namespace

volatile TriggerRule QueuedTriggerRule = TriggerRule::Unknown;

void AttachTypeAhead() { TakingSlot = TlsAlloc(); }

void DetachTypeAhead() {
    if (TakingSlot != TLS_OUT_OF_INDEXES) TlsFree(TakingSlot);
    TakingSlot = TLS_OUT_OF_INDEXES;
}

TypedAhead* TypedAheadOfThisThread() {
    return TakingSlot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<TypedAhead*>(TlsGetValue(TakingSlot));
}

bool TakeTypedAhead(WPARAM wParam, LPARAM lParam, TypedAhead& ahead) {
    ahead.hooked = 0;
    ahead.triggerTaken = false;
    ahead.triggerExtra = 0;
    const ULONG_PTR inHook = ScanCodeOf(lParam) == 0 ? static_cast<ULONG_PTR>(GetMessageExtraInfo()) : 0;
    GetKeyboardState(ahead.keyState);
    const bool full = Take(ahead, &wParam, &lParam, false);
    // Where the system took the trigger out before calling the hook, its depth comes from
    // elsewhere. A key with a scan code came from a keyboard. A key without one came from a program:
    // the module sends each key's release right behind its press, so a release of the same key,
    // first in the queue, carries the trigger's depth; failing that, the extra information that the
    // system gives in the hook (which may be the message's, or the one taken before it).
    if (!ahead.triggerTaken && ScanCodeOf(lParam) == 0) {
        const KeptKey* next = ahead.count > 0 ? &ahead.keys[0] : nullptr;
        const bool release = next != nullptr && Releases(*next, static_cast<BYTE>(VirtualKeyOf(wParam))) &&
                             ScanCodeOf(next->lParam) == 0;
        ahead.triggerExtra = release ? next->extra : inHook;
    }
    return full;
}

bool TakeMoreTypedAhead(TypedAhead& ahead) { return Take(ahead, nullptr, nullptr, true); }

void AddOverflowMark(KeyBatch& batch) {
    const ULONG_PTR extra = batch.extra;
    batch.extra = OverflowExtra;
    AddKeystroke(batch, MaskKey, KEYEVENTF_KEYUP);
    batch.extra = extra;
}

void NoteKeptReleases(HeldModifiers& held, const TypedAhead& ahead) {
    for (int i = 0; i < held.count; ++i) {
        HeldKey& key = held.keys[i];
        for (int k = 0; k < ahead.count && !key.stillHeld; ++k) key.stillHeld = Releases(ahead.keys[k], key.vk);
    }
}

bool SendWithTypedAhead(KeyBatch& batch, TypedAhead& ahead) {
    if (batch.count + ahead.count > KeyBatch::Room) SendBatch(batch);
    const int own = batch.count;
    for (int i = 0; i < ahead.count; ++i) AddInput(batch, InputOf(ahead.keys[i]));
    const int count = batch.count;
    const int sent = static_cast<int>(SendBatch(batch));
    if (sent == count) return true;
    if (ahead.count > 0) SetKeyboardState(ahead.keyStateAfter);
    for (int i = sent > own ? sent - own : 0; i < ahead.count; ++i) {
        const KeptKey& key = ahead.keys[i];
        PostMessageA(key.hwnd, key.message, key.wParam, key.lParam);
    }
    return false;
}
