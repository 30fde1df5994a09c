// Keystroke synthesis: every event is keybd_event(key, 0, 0 or KEYEVENTF_KEYUP, 0). Modifiers are
// always the generic Shift, Ctrl and Alt codes and the left Windows key.
#include "hook/key_synthesis.h"

#include "bindings/key_code.h"
#include "platform/win32.h"

namespace {

// The modifiers in the order they are pressed; they are released after the main key in reverse.
struct Modifier {
    int bit;
    BYTE vk;
};
const Modifier Modifiers[4] = {
    {KeyAlt, VK_MENU}, {KeyCtrl, VK_CONTROL}, {KeyShift, VK_SHIFT}, {KeyWin, VK_LWIN}};

void KeyDown(BYTE vk) { keybd_event(vk, 0, 0, 0); }
void KeyUp(BYTE vk) { keybd_event(vk, 0, KEYEVENTF_KEYUP, 0); }

}  // namespace

void SendKeyCode(int code) {
    // Each held modifier is released and pressed again, so that it is down even when the user is
    // not holding it, and sent as a fresh press when the user is.
    for (const Modifier& m : Modifiers) {
        if (code & m.bit) {
            KeyUp(m.vk);
            KeyDown(m.vk);
        }
    }
    BYTE key = static_cast<BYTE>(code & 0xFF);
    if (key != 0) {
        KeyDown(key);
        KeyUp(key);
    }
    for (int i = 3; i >= 0; --i)
        if (code & Modifiers[i].bit) KeyUp(Modifiers[i].vk);
}

void ReleaseModifiers(int code) {
    for (const Modifier& m : Modifiers)
        if (code & m.bit) KeyUp(m.vk);
}
