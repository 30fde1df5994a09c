// The keystrokes of one firing of a binding, gathered so that they go into the input stream in one
// SendInput call: nothing the user types meanwhile can come between them.
#pragma once

#include "platform/win32.h"

// Inputs gathered for one SendInput call, in room that the batch holds itself (enough for a usual
// binding's keystrokes) or in room that the caller lends it (the firing's static room, which also
// takes every key typed ahead). A sequence longer than the room is sent in parts as it fills.
struct KeyBatch {
    static const int LocalRoom = 64;
    INPUT* inputs;    // local, or the lent room
    int room;
    int count;
    ULONG_PTR extra;  // the extra information of the module's own keystrokes (their chain mark)
    BYTE modifiersDown;  // the modifier keys that the batch leaves down (bits of ModifierKeys)
    BYTE genericDown;    // those of them that it pressed by a generic code
    INPUT local[LocalRoom];
};

// The eight keys that hold a modifier, each side apart: bit n of a mask stands for ModifierKeys[n].
// A generic Shift, Ctrl or Alt that the batch sends counts as the left key, as SendInput types it.
const BYTE ModifierKeys[8] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN};

// The modifier keys that a key state (GetKeyboardState's) shows down, as a mask.
BYTE ModifierKeysDown(const BYTE* keyState);

// An empty batch whose own keystrokes carry extra, in its own room or in room inputs lent to it.
void StartBatch(KeyBatch& batch, ULONG_PTR extra);
void StartBatch(KeyBatch& batch, ULONG_PTR extra, INPUT* room, int size);
// The batch goes on from a key state with these modifier keys down (a mask of ModifierKeys).
inline void SeedModifiers(KeyBatch& batch, BYTE keys) {
    batch.modifiersDown = keys;
    batch.genericDown = 0;
}

// Appends one keystroke of the module's own: the key, KEYEVENTF_ flags, scan code 0 and the batch's
// extra information. A full batch is sent first.
void AddKeystroke(KeyBatch& batch, BYTE vk, DWORD flags);

// Appends an input as it is (a key typed ahead). A full batch is sent first.
void AddInput(KeyBatch& batch, const INPUT& input);

// Sends the batch in one SendInput call and empties it. The number of inputs that went in.
UINT SendBatch(KeyBatch& batch);
