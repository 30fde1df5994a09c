// Key codes and the words of their text notation: KeyCode, KeySequence, the modifier bits and
// their prefix letters. The key names and the notation's parsers are in key_notation.h.
#pragma once

#include <vector>

// Bits 0-7 virtual-key code (0 = no key), 0x100 Shift, 0x200 Ctrl, 0x400 Alt, 0x800 left Windows key.
typedef unsigned short KeyCode;

// The virtual-key code in bits 0-7 of a KeyCode (or of a key message's wParam, or of VkKeyScanA's
// answer), in the code's own type; 0 for a code that names no key.
template <class Code>
constexpr Code VirtualKeyOf(Code code) {
    return static_cast<Code>(code & 0xFF);
}

// KeyCode values in replay order, each in a 32-bit signed integer (high 16 bits 0). May be empty.
typedef std::vector<int> KeySequence;

// The code of a key text that names a character no key of the keyboard layout types: no key can
// press it, so the module binds no trigger of it and skips it in a sequence.
const KeyCode InvalidKeyCode = 0xFFFF;

const KeyCode KeyShift = 0x0100;
const KeyCode KeyCtrl = 0x0200;
const KeyCode KeyAlt = 0x0400;
const KeyCode KeyWin = 0x0800;

// The modifier prefixes of the key notation: the letter written before a hyphen, and the
// modifier's bit. In the order C- Ctrl, M- Alt, S- Shift, W- Windows.
struct KeyPrefix {
    char letter;
    KeyCode bit;
};
inline constexpr KeyPrefix KeyPrefixes[] = {{'C', KeyCtrl}, {'M', KeyAlt}, {'S', KeyShift}, {'W', KeyWin}};
