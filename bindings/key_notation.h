// The key notation: modifier prefixes C-, M-, S-, W- before one character or one of the 49 key
// names, and key sequences of such texts separated by spaces. Its steps (the prefix loop, the key
// part, the split of a sequence into tokens) are shared by the module's parsers below and by the
// tools' view of a key text's parts (key_spec_parts.h): both compile the same steps, so a tool
// reads a key text as the module does.
#pragma once

#include "bindings/key_code.h"
#include "platform/win32.h"
#include "xml/xml_name_order.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The key names of the notation, each with its virtual-key code, in the list's own order.
struct KeyName {
    const char* name;
    int code;
};
const int KeyNameCount = 49;
extern const KeyName KeyNameList[KeyNameCount];

// Per-process map from key name to virtual-key code, compared byte-wise then by length. Key parts
// are looked up as views, where they stand in a key text.
typedef std::map<std::string, int, XmlNameLess> KeyNameMap;
extern KeyNameMap KeyNameTable;

// Sets the 49 pairs of KeyNameList in KeyNameTable, in list order.
void FillKeyNameTable();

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

// The KeyCode of one key text ("C-x", "M-S-F4", "PAGEUP", "x"); null gives 0; InvalidKeyCode for
// a character that no key types. Never fails.
KeyCode ParseKeySpec(const char* keySpec);

// One KeyCode per space-separated token of text, in order, but none for a token that is
// InvalidKeyCode. Never fails.
KeySequence ParseKeySequence(const char* text);

// Appends the tokens of text, split at any byte of delimiters, to tokens and returns it.
std::vector<std::string>& SplitTokens(const std::string& text, const std::string& delimiters,
                                      std::vector<std::string>& tokens);

// What separates the tokens of a key sequence.
inline constexpr const char* KeySeparator = " ";

// The bit of a prefix letter, or 0 for a byte that is none.
inline KeyCode PrefixBit(char c) {
    for (const KeyPrefix& prefix : KeyPrefixes)
        if (prefix.letter == c) return prefix.bit;
    return 0;
}

// Calls onToken(first, length) for each run of bytes of [p, end) that isDelimiter does not accept,
// in order.
template <class IsDelimiter, class OnToken>
void ForEachToken(const char* p, const char* const end, IsDelimiter isDelimiter, OnToken onToken) {
    while (p < end) {
        while (p < end && isDelimiter(*p)) ++p;
        if (p == end) break;
        const char* first = p;
        while (p < end && !isDelimiter(*p)) ++p;
        onToken(first, static_cast<size_t>(p - first));
    }
}

// The KeyCode of the key text of length bytes at keySpec (no NUL inside); with
// KeepParts, its parts go to *parts as well. Without, it does no more than the code needs.
template <bool KeepParts>
KeyCode ParseKeySpecRange(const char* keySpec, size_t length, KeySpecParts* parts) {
    unsigned code = 0;
    const char* p = keySpec;
    const char* end = keySpec + length;
    while (end - p >= 2 && p[1] == '-') {
        const KeyCode bit = PrefixBit(p[0]);
        if (bit == 0) break;
        code |= bit;
        p += 2;
    }
    if constexpr (KeepParts) {
        parts->prefixes = static_cast<KeyCode>(code);
        parts->keyPart = static_cast<size_t>(p - keySpec);
        parts->keyScan = 0;
    }
    const size_t rest = static_cast<size_t>(end - p);
    if (rest == 1) {
        // The key of the character, without VkKeyScanA's Shift, Ctrl and Alt flags. No key types
        // it when VkKeyScanA answers -1: taken for a code, that would read as the Windows key and
        // key 0xFF, and open the Start menu.
        const SHORT scan = VkKeyScanA(p[0]);
        code = scan == -1 ? InvalidKeyCode : code | VirtualKeyOf(static_cast<unsigned short>(scan));
        if constexpr (KeepParts) {
            parts->kind = KeyPartKind::Character;
            parts->keyScan = scan;
        }
    } else {
        KeyNameMap::const_iterator it = KeyNameTable.find(std::string_view(p, rest));
        const bool named = it != KeyNameTable.end();
        if (named) code |= VirtualKeyOf(static_cast<unsigned>(it->second));
        if constexpr (KeepParts)
            parts->kind = named ? KeyPartKind::Name : rest == 0 ? KeyPartKind::None : KeyPartKind::Unknown;
    }
    if constexpr (KeepParts) parts->code = static_cast<KeyCode>(code);
    return static_cast<KeyCode>(code);
}
