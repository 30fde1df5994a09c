// Keys typed ahead of a binding. A keyboard hook runs when the program takes a key out of its
// queue: keys that the user typed after the trigger are queued behind it by then, and keystrokes
// sent now would land behind them ("ab", Ctrl+A, "X" typed quickly would end "abX" with the caret
// at the start). So when a binding fires, the key messages queued for this thread are taken out
// and kept, every one of them before anything is sent, and sent again, each as it was typed, after
// the binding's own keystrokes, in one SendInput call. A key kept that is a trigger itself fires in
// its turn when it comes back.
//
// The taking asks only for input (PM_QS_INPUT): no posted message comes out, and no message that
// another thread sent is delivered, so no window procedure of the program runs inside the hook.
// Whether the system calls the hook again for a message taken inside it is not promised: the
// taking does not depend on it, and the hook hands such a call straight back (TakingOnThisThread).
#pragma once

#include "hook/key_batch.h"
#include "hook/key_synthesis.h"
#include "platform/win32.h"

// One key message taken out of the queue: where it was going, what it was, and the extra
// information of its input (the chain mark of a key that the module sent, travelling on).
struct KeptKey {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    ULONG_PTR extra;
};

// What taking the typed-ahead keys found. One per process, in static storage (FiringRoom), so that
// its room costs no program's stack.
struct TypedAhead {
    // Room for the key messages of some hundreds of keys typed ahead; past it, the keys beyond
    // follow in rounds (TakeMoreTypedAhead).
    static const int Room = 1024;
    KeptKey keys[Room];
    int count;
    ULONG_PTR triggerExtra;   // the trigger's extra information: its chain depth
    bool triggerTaken;        // the trigger itself came out of the queue first (its extra with it)
    bool stopped;             // the taking stopped before an IME's key, which stays queued
    BYTE keyState[256];       // this thread's key state as the trigger left it
    BYTE keyStateAfter[256];  // and as the kept keys left it
    BYTE heldInInput;         // the modifier keys the user held at the last look (ReadModifiersInInput)
    // The lock keys (Caps, Num and Scroll Lock) pressed an odd number of times among the kept keys:
    // each press toggled the system's lock state once already, so sending it again toggles it a
    // second time. A tap of the key first puts that right (AddLockCompensation).
    BYTE oddLocks[3];
    int oddLockCount;
};

// Everything a firing needs beyond a few dozen keystrokes: the kept keys and the room of the batch
// that sends them again with the binding's own. One per process; a thread claims it with an
// interlocked flag, and a thread that finds it claimed takes nothing.
struct FiringRoom {
    static const int InputRoom = TypedAhead::Room + 192;
    TypedAhead ahead;
    INPUT inputs[InputRoom];
};
static_assert(FiringRoom::InputRoom >= TypedAhead::Room + KeyBatch::LocalRoom,
              "the batch holds every kept key with a usual binding's keystrokes");

// The process's firing room, or null while another thread holds it. Released by ReleaseFiringRoom.
FiringRoom* ClaimFiringRoom();
void ReleaseFiringRoom();

// Whether the system leaves a key message at the head of the queue while the hook runs for it: Wine
// 8 does, so the trigger comes out first when the keys behind it are taken; newer Wine takes it out
// before calling the hook, and Windows may too. Learned per process from a fresh press that some
// key message follows (the press cannot be followed by its like, since its release would come
// between): Unknown until then. A repeat is followed by its like, so it cannot teach; an equal
// message right behind a repeat is taken for the trigger itself unless the rule is TakenFirst.
enum class TriggerRule { Unknown, StaysQueued, TakenFirst };
extern volatile TriggerRule QueuedTriggerRule;

// At attach and detach: the thread-local slot that marks a thread taking its typed-ahead keys.
void AttachTypeAhead();
void DetachTypeAhead();

// Whether this thread is taking its typed-ahead keys: a hook call then is the system handing over
// a message that the taking takes out, and goes back to the taking untouched.
bool TakingOnThisThread();

// Takes every key message queued for this thread behind the trigger (wParam and lParam of the hook
// call) out of the queue, into ahead, and leaves the thread's key state, and what
// GetMessageExtraInfo answers, as the trigger left them. It stops when a look finds the queue empty,
// when the room is full (true: keys are still queued), or before a key that an IME has claimed.
// The modifiers that the user holds are read just before the last look (heldInInput): what comes
// after it and before the sending asks the system nothing that would let input in.
bool TakeTypedAhead(WPARAM wParam, LPARAM lParam, TypedAhead& ahead);

// When the room filled, the keys beyond it are still queued, ahead of anything sent now: the
// binding's batch then begins with the overflow mark (AddOverflowMark), and after it is sent the
// rest is taken in rounds (TakeMoreTypedAhead), each sent after the one before, until the mark
// comes out. Each round ends with no modifier of its own down and the next presses again those its
// keys were typed with, so that a key the user types between two rounds lands inside no chord.
void AddOverflowMark(KeyBatch& batch);
// One more round: true when the room filled again before the mark came out.
bool TakeMoreTypedAhead(TypedAhead& ahead);

// The trigger's modifiers that the kept keys need: keys typed after the trigger were typed with
// them down, so they are pressed again after the binding's keys when any key was kept, as well as
// when the user still holds them; the kept releases let them go in their turn.
void NoteKeptKeys(HeldModifiers& held, const TypedAhead& ahead);

// Taps each lock key that the kept keys press an odd number of times (see TypedAhead::oddLocks).
// Ahead of the binding's keys: the thread's key state was set with those keys' toggles turned,
// and the tap turns them back as the program takes it.
void AddLockCompensation(KeyBatch& batch, const TypedAhead& ahead);

// Appends the kept keys to batch, settles the modifiers (the last round: releases each modifier that
// the batch leaves down while the user no longer holds it; an earlier round: releases every one,
// and carried tells which the next round presses again) and sends it. When the foreground window
// belongs to another thread by then, nothing is sent (SendInput would type into that program, or
// lose the keys to UIPI while answering success): the kept keys are posted to their windows
// instead, and so are those that SendInput did not take. True when every keystroke went in.
bool SendWithTypedAhead(KeyBatch& batch, TypedAhead& ahead, bool lastRound, BYTE* carried);
