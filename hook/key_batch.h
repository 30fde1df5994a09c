// The keystrokes of one firing of a binding, gathered so that they go into the input stream in one
// SendInput call: nothing the user types meanwhile can come between them.
#pragma once

#include "platform/win32.h"

struct KeyBatch {
    // Room for a usual binding's keystrokes and every key typed ahead of it; a longer sequence is
    // sent in parts, the keys typed ahead always with the last.
    static const int Room = 160;
    INPUT inputs[Room];
    int count;
    ULONG_PTR extra;  // the extra information of the module's own keystrokes (their chain depth)
};

// An empty batch whose own keystrokes carry extra.
void StartBatch(KeyBatch& batch, ULONG_PTR extra);

// Appends one keystroke of the module's own: the key, KEYEVENTF_ flags, scan code 0 and the batch's
// extra information. A full batch is sent first.
void AddKeystroke(KeyBatch& batch, BYTE vk, DWORD flags);

// Appends an input as it is (a key typed ahead). The caller makes the room (SendBatch).
void AddInput(KeyBatch& batch, const INPUT& input);

// Sends the batch in one SendInput call and empties it. The number of inputs that went in.
UINT SendBatch(KeyBatch& batch);
