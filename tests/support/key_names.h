// The tests' names for keys: the 49 key names of the notation with the virtual-key codes that
// Windows publishes for their keys, and a readable name for any virtual key, so that a failure
// says "LCtrl up, RIGHT down" rather than "up 0xA2, down 0x27". Portable: natively and under Wine.
#pragma once

#include <string>
#include <vector>

// One key name of the notation and its key in Microsoft's list of virtual-key codes.
struct PublishedKey {
    const char* name;      // as the notation writes it ("PAGEUP")
    const char* constant;  // the Windows constant of its key ("VK_PRIOR")
    int code;              // that constant's value (0x21)
};

// All 49, in the published list's (numeric) order. Written from the published list, not from the
// module's own KeyNameList, so that a test comparing the two finds a wrong code in either.
extern const PublishedKey PublishedKeys[49];

// A virtual key by name: a key name of the notation (RIGHT), a letter or digit as itself (F, 7),
// each side of a modifier (LCtrl, RCtrl, LShift, RShift, LAlt, RAlt, LWin, RWin), a generic
// modifier (Ctrl, Shift, Alt), the module's mask key 0xE8 as "mask", and any other key in hex
// (0xBD). No two keys share a name.
std::string VirtualKeyText(int vk);

// A KeyCode as the notation would write it: the prefixes C-, M-, S-, W- in that order, then the
// key's name (C-F, M-S-F4, S-END); a code without a key shows its key as 0x00 (C-0x00), and a code
// with bits above 0x0FFF, which no key text gives, shows in hex whole.
std::string KeyCodeText(int code);

// A value in hex with at least digits digits (0x0246), as the tests print codes.
std::string Hex(int value, int digits = 4);

// A key sequence as space-separated KeyCodeText, empty for an empty sequence.
std::string KeySequenceText(const std::vector<int>& sequence);
