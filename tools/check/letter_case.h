// The one case folding of the checker and the hosts: the 26 ASCII letters in upper or lower case,
// as the module's names are written; every other byte (a letter of the ANSI code page included)
// stays as it is.
#pragma once

#include <string>

enum class LetterCase { Upper, Lower };

inline char InCase(char c, LetterCase to) {
    if (to == LetterCase::Upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (to == LetterCase::Lower && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

inline std::string InCase(std::string text, LetterCase to) {
    for (char& c : text) c = InCase(c, to);
    return text;
}
