// Keystroke synthesis: every event is one keystroke of a KeyBatch (key, scan code 0, flags, the
// batch's chain mark). A bound sequence is typed with the generic Shift, Ctrl and Alt codes and the
// left Windows key; the trigger's own modifiers are released, and pressed again afterwards, on the
// side that the user holds.
#include "hook/key_synthesis.h"

#include "bindings/key_code.h"

namespace {

// A modifier: its bit, the code a sequence uses for it, and its left and right keys (0: none; the
// Windows bit stands for the left Windows key alone, so its generic code is that key).
struct Modifier {
    int bit;
    BYTE generic;
    BYTE left;
    BYTE right;
};
// In the order they are pressed; they are released after the main key in reverse.
const Modifier Modifiers[4] = {{KeyAlt, VK_MENU, VK_LMENU, VK_RMENU},
                               {KeyCtrl, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                               {KeyShift, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                               {KeyWin, VK_LWIN, 0, 0}};

void KeyDown(KeyBatch& batch, BYTE vk, DWORD flags = 0) { AddKeystroke(batch, vk, flags); }
void KeyUp(KeyBatch& batch, BYTE vk, DWORD flags = 0) { AddKeystroke(batch, vk, flags | KEYEVENTF_KEYUP); }

void TapMaskKey(KeyBatch& batch) {
    KeyDown(batch, MaskKey);
    KeyUp(batch, MaskKey);
}

// The right Ctrl and the right Alt are extended keys: without the flag, their events would be
// taken for the left ones.
DWORD FlagsOf(BYTE vk) { return vk == VK_RCONTROL || vk == VK_RMENU ? KEYEVENTF_EXTENDEDKEY : 0; }

void Note(HeldModifiers& held, BYTE vk, bool masked) {
    held.keys[held.count++] = HeldKey{vk, FlagsOf(vk), GetAsyncKeyState(vk) < 0, masked};
}

}  // namespace

void SendKeyCode(KeyBatch& batch, int code) {
    // Each held modifier is released and pressed again, so that it is down even when the user is
    // not holding it, and sent as a fresh press when the user is.
    for (const Modifier& m : Modifiers) {
        if (code & m.bit) {
            KeyUp(batch, m.generic);
            KeyDown(batch, m.generic);
        }
    }
    BYTE key = static_cast<BYTE>(VirtualKeyOf(code));
    if (key != 0) {
        KeyDown(batch, key);
        KeyUp(batch, key);
    }
    for (int i = 3; i >= 0; --i)
        if (code & Modifiers[i].bit) KeyUp(batch, Modifiers[i].generic);
}

HeldModifiers ReadHeldModifiers(int code) {
    HeldModifiers held;
    held.count = 0;
    held.quiet = (code & (KeyAlt | KeyWin)) != 0;
    for (const Modifier& m : Modifiers) {
        if ((code & m.bit) == 0) continue;
        const int before = held.count;
        const bool masked = (m.bit & (KeyAlt | KeyWin)) != 0;
        if (m.left != 0 && GetKeyState(m.left) < 0) Note(held, m.left, masked);
        if (m.right != 0 && GetKeyState(m.right) < 0) Note(held, m.right, masked);
        // Neither side shows down (the modifier came from a generic event): the generic code.
        if (held.count == before) Note(held, m.generic, masked);
    }
    return held;
}

void ReleaseModifiers(KeyBatch& batch, const HeldModifiers& held) {
    if (held.quiet) TapMaskKey(batch);
    for (int i = 0; i < held.count; ++i) KeyUp(batch, held.keys[i].vk, held.keys[i].flags);
}

void RestoreModifiers(KeyBatch& batch, const HeldModifiers& held) {
    bool quiet = false;
    for (int i = 0; i < held.count; ++i) {
        const HeldKey& key = held.keys[i];
        if (!key.stillHeld) continue;
        KeyDown(batch, key.vk, key.flags);
        quiet |= key.masked;
    }
    if (quiet) TapMaskKey(batch);
}

BYTE ReadModifiersInInput() {
    BYTE held = 0;
    for (int i = 0; i < 8; ++i)
        if (GetAsyncKeyState(ModifierKeys[i]) < 0) held |= static_cast<BYTE>(1u << i);
    return held;
}

void NoteStillHeld(HeldModifiers& held, BYTE inInput) {
    for (int i = 0; i < held.count; ++i) {
        HeldKey& key = held.keys[i];
        for (int k = 0; k < 8; ++k)
            if (ModifierKeys[k] == key.vk) key.stillHeld = (inInput & (1u << k)) != 0;
    }
}

void ReleaseModifiersLeftDown(KeyBatch& batch, bool onlyLetGo, BYTE inInput) {
    BYTE release = batch.modifiersDown;
    if (onlyLetGo) release &= static_cast<BYTE>(~(inInput | batch.genericDown));
    if (release == 0) return;
    if (release & 0xF0) TapMaskKey(batch);  // Alt or Windows: no release may read as a lone press
    for (int i = 0; i < 8; ++i)
        if (release & (1u << i)) KeyUp(batch, ModifierKeys[i], FlagsOf(ModifierKeys[i]));
}

void PressModifierKeys(KeyBatch& batch, BYTE keys) {
    for (int i = 0; i < 8; ++i)
        if (keys & (1u << i)) KeyDown(batch, ModifierKeys[i], FlagsOf(ModifierKeys[i]));
}
