// A key text and a key sequence as the module reads them, in parts: what kbkey check
// asks the key notation about. Tools only; the module parses with ParseKeySpec and ParseKeySequence.
#pragma once

#include "bindings/key_code.h"

#include <cstddef>
#include <vector>

// How the key part of a key text (what follows its prefixes) names a key.
enum class KeyPartKind {
    None,       // the key part is empty: the code has no virtual key
    Character,  // one byte: the key that types it on the keyboard layout (VkKeyScanA), if any does
    Name,       // one of the key names of KeyNameTable
    Unknown,    // two bytes or more that name no key: the code has no virtual key
};

// A key text as ParseKeySpec reads it: the modifier prefixes (an upper-case C, M, S or W
// with a hyphen right after it, as many as there are), then the key part, the rest.
struct KeySpecParts {
    KeyCode prefixes;  // the bits of the prefixes: Shift, Ctrl, Alt, the Windows key
    size_t keyPart;    // where the key part begins, in bytes from the start of the key text
    KeyPartKind kind;
    short keyScan;     // for a Character, VkKeyScanA's answer (-1 when no key types it); else 0
    KeyCode code;      // what ParseKeySpec makes of it
};

// The parts of the key text of length bytes at keySpec (no NUL inside). Never fails.
KeySpecParts ReadKeySpec(const char* keySpec, size_t length);

// Where one token of a key sequence stands in its text.
struct KeyToken {
    size_t offset;
    size_t length;
};

// The tokens of the length bytes at text, in order, split as ParseKeySequence splits them.
std::vector<KeyToken> KeySequenceTokens(const char* text, size_t length);
