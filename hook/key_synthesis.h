// Turning KeyCode values into synthesised keystrokes, gathered in a KeyBatch, and handing a
// trigger's modifiers back to the user once its sequence has been typed.
#pragma once

#include "hook/key_batch.h"
#include "platform/win32.h"

// Presses the code's modifiers (each released first, then pressed: Alt, Ctrl, Shift, Windows),
// presses and releases its main key, and releases the modifiers in reverse order: 3m + 2 events.
// Always the generic Shift, Ctrl and Alt codes and the left Windows key. Bits 12 and up are ignored.
void SendKeyCode(KeyBatch& batch, int code);

// One key that holds a modifier of a trigger: a side (left or right) that the thread's key state
// shows down, or the generic code when it shows neither side down.
struct HeldKey {
    BYTE vk;
    DWORD flags;     // KEYEVENTF_EXTENDEDKEY for the right Ctrl and the right Alt
    bool stillHeld;  // the user still holds it (GetAsyncKeyState): it is pressed again afterwards
    bool masked;     // it holds Alt or Windows: a lone release of it would read as a press
};

// The keys that hold a trigger's modifiers, in the order Alt, Ctrl, Shift, Windows, each modifier
// left side first: at most two each for Alt, Ctrl and Shift and one for the Windows key.
struct HeldModifiers {
    HeldKey keys[7];
    int count;
    bool quiet;  // Alt or Windows is among them: their releases are masked
};

// Reads which keys hold the modifiers of code (bits 8-11) and which of them the user still holds.
// Sends nothing: it is read before anything is sent, so that none of this hook's own events can
// count as the user's.
HeldModifiers ReadHeldModifiers(int code);

// Which modifier keys the user holds by the input stream's state (GetAsyncKeyState), as bits of
// ModifierKeys. Asking may let the system queue keys typed meanwhile (Wine does), so it is asked
// before a last look at the queue, never between that look and the sending.
BYTE ReadModifiersInInput();

// Which of the held keys the user still holds, from such a reading: once the keys typed ahead are
// taken, the input stream's state is the one the binding's keys go in behind. A key held by its
// generic code keeps what ReadHeldModifiers read of it.
void NoteStillHeld(HeldModifiers& held, BYTE inInput);

// One key-up for each held key, in the order Alt, Ctrl, Shift, Windows. When Alt or Windows is
// among them, the unassigned key MaskKey is tapped first, so that no release reads as a lone press
// of Alt (which opens the menu bar) or of Windows (the Start menu).
void ReleaseModifiers(KeyBatch& batch, const HeldModifiers& held);

// Presses again, in the same order, each held key that the user still holds, and taps MaskKey
// after them when Alt or Windows is among them, so that the user's own release of it later is no
// lone press either. Keys whose release is already in the input stream stay up.
void RestoreModifiers(KeyBatch& batch, const HeldModifiers& held);

// Releases the modifier keys that the batch leaves down: every one of them, or (onlyLetGo) those
// that the user no longer holds by inInput (ReadModifiersInInput), whose own release is then
// already ahead in the stream; a key that the batch pressed by its generic code is left as the
// trigger's reading had it. MaskKey is tapped first when Alt or Windows is among them.
void ReleaseModifiersLeftDown(KeyBatch& batch, bool onlyLetGo, BYTE inInput);

// Presses the modifier keys of a mask of ModifierKeys: a round of kept keys goes on from the key
// state in which the round before it ended.
void PressModifierKeys(KeyBatch& batch, BYTE keys);

// An unassigned virtual key that only the module sends: no program acts on it, and the hook never
// looks it up, so it can never set off a binding.
const BYTE MaskKey = 0xE8;
