// A key text and a key sequence as the module reads them, in parts (KeySpecParts, KeyToken): what
// kbkey check asks the key notation about. Tools only; the module parses with ParseKeySpec and
// ParseKeySequence.
#pragma once

#include "bindings/key_notation.h"

#include <cstddef>
#include <vector>

// The parts of the key text of length bytes at keySpec (no NUL inside). Never fails.
KeySpecParts ReadKeySpec(const char* keySpec, size_t length);

// Where one token of a key sequence stands in its text.
struct KeyToken {
    size_t offset;
    size_t length;
};

// The tokens of the length bytes at text, in order, split as ParseKeySequence splits them.
std::vector<KeyToken> KeySequenceTokens(const char* text, size_t length);
