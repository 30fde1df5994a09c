// Taking the keys typed ahead of a binding out of the queue, and sending them again after it
// (type_ahead.h).
#include "hook/type_ahead.h"

#include "bindings/key_code.h"
#include "hook/chain_depth.h"
#include "hook/key_message.h"
#include "platform/sided_key.h"

namespace {

// The thread-local slot that marks a thread taking its typed-ahead keys; TLS_OUT_OF_INDEXES when
// the system had none to give, and nothing is taken then.
DWORD TakingSlot = TLS_OUT_OF_INDEXES;

// Keys whose virtual-key code is no key of the keyboard's, by their documented values: the module
// names them itself, as older headers lack some of them.
const BYTE ProcessKey = 0xE5;   // VK_PROCESSKEY: a key that an IME has claimed for its composition
const BYTE PacketKey = 0xE7;    // VK_PACKET: a character sent with KEYEVENTF_UNICODE, in wParam's high word
const DWORD UnicodeFlag = 0x0004;  // KEYEVENTF_UNICODE

// The lock keys, whose press toggles the system's lock state as the input arrives.
const BYTE LockKeys[3] = {0x14, 0x90, 0x91};  // Caps Lock, Num Lock, Scroll Lock

// Keys whose effect belongs to the IME and happens as the message is taken out of the queue: the
// IME's own keys, and the keys it turned on or off with. Taken and sent again, their effect would
// happen twice; so the taking stops before them, and they and the keys behind them stay queued.
bool IsImeKey(WPARAM wParam) {
    switch (static_cast<BYTE>(wParam)) {
    case ProcessKey:
    case 0x15:  // VK_KANA, VK_HANGUL
    case 0x16:  // VK_IME_ON
    case 0x17:  // VK_JUNJA
    case 0x19:  // VK_KANJI, VK_HANJA
    case 0x1A:  // VK_IME_OFF
        return true;
    }
    return false;
}

// Only input comes out (no posted message, no sent message delivered), and the taking gives up no
// time to other threads.
const UINT TakeFlags = PM_NOYIELD | PM_QS_INPUT;

bool SameKeyMessage(const MSG& msg, WPARAM wParam, LPARAM lParam) {
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && (msg.wParam & 0xFFFF) == (wParam & 0xFFFF) &&
           static_cast<DWORD>(msg.lParam) == static_cast<DWORD>(lParam);
}

// Whether the first key message taken out is the trigger itself (what the system does with the
// message while the hook runs is learned apart, in LearnTriggerRule).
bool IsTheTrigger(const MSG& first, WPARAM wParam, LPARAM lParam) {
    if (!SameKeyMessage(first, wParam, lParam)) return false;
    // A repeat and an equal message behind it: the trigger, unless the system is known to take the
    // trigger out first, and this is the next repeat.
    return !IsRepeat(lParam) || QueuedTriggerRule != TriggerRule::TakenFirst;
}

// A fresh press followed by some key message teaches where the system keeps the trigger: an equal
// message first in the queue is the trigger itself, any other shows it was taken out already.
void LearnTriggerRule(const MSG& first, WPARAM wParam, LPARAM lParam) {
    if (IsRepeat(lParam)) return;
    QueuedTriggerRule = SameKeyMessage(first, wParam, lParam) ? TriggerRule::StaysQueued : TriggerRule::TakenFirst;
}

// The input that types a kept key again: its key, scan code, extended flag and direction from the
// message's lParam, and its extra information. A character sent as Unicode goes again as the same
// character: sent as its virtual key, VK_PACKET, it would type nothing.
INPUT InputOf(const KeptKey& key) {
    const BYTE scan = ScanCodeOf(key.lParam);
    const bool extended = IsExtended(key.lParam);
    const DWORD up = IsKeyUp(key.lParam) ? KEYEVENTF_KEYUP : 0;
    INPUT input;
    input.type = INPUT_KEYBOARD;
    if (static_cast<BYTE>(key.wParam) == PacketKey) {
        input.ki.wVk = 0;
        input.ki.wScan = HIWORD(key.wParam);
        input.ki.dwFlags = UnicodeFlag | up;
    } else {
        input.ki.wVk = SidedKey(static_cast<BYTE>(key.wParam), scan, extended);
        input.ki.wScan = scan;
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | up;
    }
    input.ki.time = 0;
    input.ki.dwExtraInfo = key.extra;
    return input;
}

// How many times in a row a look at the queue may find nothing while it still reports keys (a
// look of Wine's may stop early after it has handled a message that another thread sent).
const int EmptyLooks = 3;

bool QueueHoldsKeys() { return (HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) != 0; }

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool IsOverflowMark(const MSG& msg, ULONG_PTR extra) {
    return VirtualKeyOf(msg.wParam) == MaskKey && (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) &&
           extra == OverflowExtra;
}

// Counts a fresh press of a lock key among the kept keys (see TypedAhead::oddLocks).
void NoteLockKey(TypedAhead& ahead, const KeptKey& key) {
    if (IsKeyUp(key.lParam) || IsRepeat(key.lParam)) return;
    const BYTE vk = static_cast<BYTE>(key.wParam);
    for (BYTE lock : LockKeys) {
        if (vk != lock) continue;
        for (int i = 0; i < ahead.oddLockCount; ++i) {
            if (ahead.oddLocks[i] != vk) continue;
            ahead.oddLocks[i] = ahead.oddLocks[--ahead.oddLockCount];
            return;
        }
        ahead.oddLocks[ahead.oddLockCount++] = vk;
        return;
    }
}

// Takes key messages out of the queue into ahead, from its start, until a look finds the queue
// empty, the room is full, an IME's key is next, or (with untilMark) the overflow mark comes out.
// base: the key state the kept keys go on from (a later round's: where the round before ended),
// null for the first round. The thread's key state is then put back as the trigger left it, with
// the toggles of lock keys pressed an odd number of times turned (AddLockCompensation turns them
// back), and what GetMessageExtraInfo answers as the trigger had it. wParam and lParam: the hook
// call's, for the first round, whose first key may be the trigger itself; null for later rounds.
// True when the room filled first.
bool Take(TypedAhead& ahead, const WPARAM* wParam, const LPARAM* lParam, const BYTE* base, bool untilMark) {
    ahead.count = 0;
    ahead.stopped = false;
    ahead.oddLockCount = 0;
    if (TakingSlot == TLS_OUT_OF_INDEXES || !TlsSetValue(TakingSlot, &ahead)) {
        ahead.heldInInput = ReadModifiersInInput();
        for (int vk = 0; vk < 256; ++vk) ahead.keyStateAfter[vk] = ahead.keyState[vk];
        return false;
    }
    if (base != nullptr) SetKeyboardState(const_cast<BYTE*>(base));
    bool first = wParam != nullptr;
    bool taken = false;
    bool full = false;
    bool settled = false;  // the modifiers were read just before a last look that found nothing
    for (int empty = 0;;) {
        if (ahead.count == TypedAhead::Room) {
            full = true;
            break;
        }
        MSG msg;
        // A look that leaves the message where it is, so that a key that must stay queued can.
        UINT kinds = TakeFlags;
        if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_NOREMOVE | kinds)) {
            if (++empty == EmptyLooks) break;
            if (QueueHoldsKeys()) {
                // Keys are queued, yet the look for input found none: Wine's looks that name the
                // kinds of message they take come back empty now and then (after a message sent by
                // another thread, among others), where a look for every kind finds the keys. Only
                // then is that look made; it lets sent messages through, and a character that the
                // program posted to itself would come before the keys: the taking stops there.
                kinds = PM_NOYIELD;
                if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_NOREMOVE | kinds)) continue;
                if (!IsKeyMessage(msg.message)) break;
            } else {
                // The queue is empty: the modifiers held now are those the binding's keys go in
                // behind. Reading them may queue keys typed meanwhile, which one more look finds.
                ahead.heldInInput = ReadModifiersInInput();
                settled = !QueueHoldsKeys();
                if (settled) break;
                continue;
            }
        }
        empty = 0;
        if (IsImeKey(msg.wParam) && !(first && SameKeyMessage(msg, *wParam, *lParam))) {
            ahead.stopped = true;
            break;
        }
        if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE | kinds)) continue;
        taken = true;
        const ULONG_PTR extra = static_cast<ULONG_PTR>(GetMessageExtraInfo());
        if (untilMark && IsOverflowMark(msg, extra)) break;
        if (first) {
            first = false;
            LearnTriggerRule(msg, *wParam, *lParam);
            if (IsTheTrigger(msg, *wParam, *lParam)) {
                // The trigger's own extra information; and the key state with the trigger taken.
                ahead.triggerExtra = extra;
                ahead.triggerTaken = true;
                GetKeyboardState(ahead.keyState);
                continue;
            }
        }
        KeptKey& key = ahead.keys[ahead.count++];
        key = KeptKey{msg.hwnd, msg.message, msg.wParam, msg.lParam, extra};
        NoteLockKey(ahead, key);
    }
    // Stopped otherwise (the room full, the mark or an IME's key reached): the keys still queued
    // come before the batch whatever the reading lets in.
    if (!settled) ahead.heldInInput = ReadModifiersInInput();
    TlsSetValue(TakingSlot, nullptr);
    // Taking messages out moved the thread's key state past them: back to the trigger's, which the
    // binding's keystrokes are built on and the kept keys move on from when they come back.
    if (taken) {
        GetKeyboardState(ahead.keyStateAfter);
        BYTE state[256];
        for (int vk = 0; vk < 256; ++vk) state[vk] = ahead.keyState[vk];
        if (wParam != nullptr) {
            for (int i = 0; i < ahead.oddLockCount; ++i) state[ahead.oddLocks[i]] ^= 1;
        } else {
            // A later round: the program has yet to take the rounds before it, which the lock
            // keys' turned toggles cannot wait for; such a key toggles the lock twice.
            ahead.oddLockCount = 0;
        }
        // Stopped before an IME's key: that key and those behind it stay queued and come first, in
        // the key state the kept keys left, in which they were typed.
        SetKeyboardState(ahead.stopped && ahead.count > 0 ? ahead.keyStateAfter : state);
        SetMessageExtraInfo(static_cast<LPARAM>(ahead.triggerExtra));
    } else {
        for (int vk = 0; vk < 256; ++vk) ahead.keyStateAfter[vk] = base != nullptr ? base[vk] : ahead.keyState[vk];
        if (base != nullptr) SetKeyboardState(ahead.keyState);
    }
    return full;
}

// Whether the kept key is a release of the held key (a side, or the generic code of either side).
bool Releases(const KeptKey& key, BYTE held) {
    if (!IsKeyUp(key.lParam)) return false;
    const BYTE vk = static_cast<BYTE>(key.wParam);
    return SidedKey(vk, ScanCodeOf(key.lParam), IsExtended(key.lParam)) == held || vk == held;
}

void PostKeptKeys(const TypedAhead& ahead, int from) {
    for (int i = from; i < ahead.count; ++i) {
        const KeptKey& key = ahead.keys[i];
        PostMessageA(key.hwnd, key.message, key.wParam, key.lParam);
    }
}

// Whether keys sent now reach this thread: the foreground window is one of its own. With no
// foreground window at all (Wine has none for a moment now and then while the focus stays), the
// input still comes to the thread that has the focus, as the keys just taken did.
bool ForegroundIsThisThread() {
    const HWND foreground = GetForegroundWindow();
    return foreground == nullptr || GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId();
}

}  // namespace

volatile TriggerRule QueuedTriggerRule = TriggerRule::Unknown;

void AttachTypeAhead() { TakingSlot = TlsAlloc(); }

void DetachTypeAhead() {
    if (TakingSlot != TLS_OUT_OF_INDEXES) TlsFree(TakingSlot);
    TakingSlot = TLS_OUT_OF_INDEXES;
}

bool TakingOnThisThread() { return TakingSlot != TLS_OUT_OF_INDEXES && TlsGetValue(TakingSlot) != nullptr; }

bool TakeTypedAhead(WPARAM wParam, LPARAM lParam, TypedAhead& ahead) {
    ahead.triggerTaken = false;
    ahead.triggerExtra = 0;
    const ULONG_PTR inHook = ScanCodeOf(lParam) == 0 ? static_cast<ULONG_PTR>(GetMessageExtraInfo()) : 0;
    GetKeyboardState(ahead.keyState);
    const bool full = Take(ahead, &wParam, &lParam, nullptr, false);
    // Where the system took the trigger out before calling the hook, its depth comes from
    // elsewhere. A key with a scan code came from a keyboard. A key without one came from a program:
    // the module sends each key's release right behind its press, so a release of the same key,
    // first in the queue, carries the trigger's depth; failing that, the extra information that the
    // system gives in the hook (the message's own, as documented, or the one taken before it).
    if (!ahead.triggerTaken && ScanCodeOf(lParam) == 0) {
        const KeptKey* next = ahead.count > 0 ? &ahead.keys[0] : nullptr;
        const bool release = next != nullptr && Releases(*next, static_cast<BYTE>(VirtualKeyOf(wParam))) &&
                             ScanCodeOf(next->lParam) == 0;
        ahead.triggerExtra = release ? next->extra : inHook;
    }
    return full;
}

bool TakeMoreTypedAhead(TypedAhead& ahead) {
    BYTE base[256];
    for (int vk = 0; vk < 256; ++vk) base[vk] = ahead.keyStateAfter[vk];
    return Take(ahead, nullptr, nullptr, base, true);
}

void AddOverflowMark(KeyBatch& batch) {
    const ULONG_PTR extra = batch.extra;
    batch.extra = OverflowExtra;
    AddKeystroke(batch, MaskKey, KEYEVENTF_KEYUP);
    batch.extra = extra;
}

void NoteKeptKeys(HeldModifiers& held, const TypedAhead& ahead) {
    if (ahead.count == 0) return;
    for (int i = 0; i < held.count; ++i) held.keys[i].stillHeld = true;
}

void AddLockCompensation(KeyBatch& batch, const TypedAhead& ahead) {
    for (int i = 0; i < ahead.oddLockCount; ++i) {
        AddKeystroke(batch, ahead.oddLocks[i], 0);
        AddKeystroke(batch, ahead.oddLocks[i], KEYEVENTF_KEYUP);
    }
}

bool SendWithTypedAhead(KeyBatch& batch, TypedAhead& ahead, bool lastRound, BYTE* carried) {
    if (ahead.count > 0 && !ForegroundIsThisThread()) {
        // The keys would go to another program: none is sent, and the kept keys reach their own
        // windows as posted messages, which cannot move the thread's key state; it is set as the
        // kept keys left it, so that none reads as typed with a modifier let go before it.
        batch.count = 0;
        *carried = 0;
        SetKeyboardState(ahead.keyStateAfter);
        PostKeptKeys(ahead, 0);
        return false;
    }
    if (batch.count + ahead.count + KeyBatch::LocalRoom > batch.room) SendBatch(batch);
    const int own = batch.count;
    for (int i = 0; i < ahead.count; ++i) AddInput(batch, InputOf(ahead.keys[i]));
    const int kept = batch.count;
    *carried = batch.modifiersDown;
    ReleaseModifiersLeftDown(batch, lastRound, ahead.heldInInput);
    const int count = batch.count;
    const int sent = static_cast<int>(SendBatch(batch));
    if (sent == count) return true;
    if (ahead.count > 0) SetKeyboardState(ahead.keyStateAfter);
    PostKeptKeys(ahead, sent > own ? (sent < kept ? sent - own : ahead.count) : 0);
    return false;
}
