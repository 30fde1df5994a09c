// Key codes written back in the key notation, for a person to read what a binding does: the
// prefixes, then the key's name from the module's key-name list or the character that types it.
#pragma once

#include "bindings/key_notation.h"

#include <string>

// For each virtual key, the printable ASCII character that names it in the notation on this
// keyboard layout (as VkKeyScanA, which the module reads characters with, answers), or 0. Of
// several, the one typed without Shift, Ctrl or Alt is taken ("f" rather than "F", "/" rather than
// "?"), and of those the first.
struct KeyCharacters {
    char of[256];
};
KeyCharacters ReadKeyCharacters();

// The prefixes of the modifier bits of code, in the order C-, M-, S-, W- ("C-M-"); empty when it
// has none.
std::string PrefixText(KeyCode code);

// The name of a virtual key in the module's key-name list, or null when the list has none for it.
const char* KeyNameOf(unsigned vk);

// One KeyCode as the notation writes it: the prefixes in the order C-, M-, S-, W-, then the key's
// name or character ("C-f", "M-S-F4"). A code without a key shows its prefixes alone ("C-"), or
// "(no key)" without any; a key with neither name nor character shows as "(key 0xHH)". Reading
// the text back gives the same code wherever the key has a name or a character.
std::string KeyText(KeyCode code, const KeyCharacters& characters);

// The codes of a sequence as KeyText writes them, separated by spaces; "(no keys)" when empty.
std::string SequenceText(const KeySequence& sequence, const KeyCharacters& characters);
