// Turning KeyCode values into synthesised keystrokes with keybd_event.
#pragma once

// Presses the code's modifiers (each released first, then pressed: Alt, Ctrl, Shift, Windows),
// presses and releases its main key, and releases the modifiers in reverse order: 3m + 2 events.
// Bits 12 and up are ignored.
void SendKeyCode(int code);

// One key-up for each modifier of the code, in the order Alt, Ctrl, Shift, Windows.
void ReleaseModifiers(int code);
