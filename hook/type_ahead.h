// Keys typed ahead of a binding. A keyboard hook runs when the program takes a key out of its
// queue: keys that the user typed after the trigger are queued behind it by then, and keystrokes
// sent now would land behind them ("ab", Ctrl+A, "X" typed quickly would end "abX" with the caret
// at the start). So when a binding fires, the key messages already queued for this thread are taken
// out and kept, and sent again, each as it was typed, after the binding's own keystrokes, in one
// SendInput call. A key kept that is a trigger itself fires in its turn when it comes back.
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

// What taking the typed-ahead keys found. Lives on the stack of the hook call that fires.
struct TypedAhead {
    // Room for the key messages of some dozens of keys typed ahead; keys beyond it stay queued, in
    // order.
    static const int Room = 96;
    KeptKey keys[Room];
    int count;
    // Messages of other kinds in the key range that were queued for the program itself (characters
    // that it posted): posted back once the taking is done.
    static const int PostedRoom = 8;
    MSG posted[PostedRoom];
    int postedCount;
    ULONG_PTR triggerExtra;  // the trigger's extra information: its chain depth
    bool triggerTaken;       // the trigger itself came out of the queue first (its extra with it)
    BYTE keyState[256];      // this thread's key state as the trigger left it
    BYTE keyStateAfter[256]; // and as the kept keys left it, for keys that must be posted
    int hooked;              // calls of the hook while taking: a message without one was no input
};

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

// The taking that runs on this thread, or null. Taking a key message out of the queue calls the
// hook again for it: the hook then only counts the call and hands the message on to the taking.
TypedAhead* TypedAheadOfThisThread();

// Takes the key messages queued for this thread behind the trigger (wParam and lParam of the hook
// call) out of the queue, into ahead, and leaves the thread's key state as the trigger left it.
// Its last call that lets input in is the look that finds the queue empty: the keystrokes sent
// next go in behind every key taken. True when the room filled, with keys still queued.
bool TakeTypedAhead(WPARAM wParam, LPARAM lParam, TypedAhead& ahead);

// The trigger's modifiers that the user let go of after it: their releases are among the kept keys,
// which were typed with the modifiers down. So they are pressed again after the binding's keys,
// like those still held, and the kept releases let them go in their turn.
void NoteKeptReleases(HeldModifiers& held, const TypedAhead& ahead);

// When the room filled, the keys beyond it are still queued, ahead of anything sent now: the
// binding's batch then begins with OverflowMark (AddOverflowMark), and after it is sent the rest
// is taken in rounds (TakeMoreTypedAhead), each round sent after the one before, until the mark
// comes out. So every key keeps its place, whatever the room.
void AddOverflowMark(KeyBatch& batch);
// One more round: true when the room filled again before the mark came out.
bool TakeMoreTypedAhead(TypedAhead& ahead);

// Appends the kept keys to batch and sends it. Keys that do not go in (SendInput refused by the
// program's desktop or integrity) are posted to their windows instead, in order, and the thread's
// key state is set as the kept keys left it, which posted keys cannot move: none is lost, and none
// reads as if typed with a modifier that was let go before it. True when every keystroke went in.
bool SendWithTypedAhead(KeyBatch& batch, TypedAhead& ahead);
