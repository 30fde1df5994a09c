// The steps of the key notation that the module's parsers (key_code.cpp) and the tools' view of a
// key text's parts (key_spec_parts.cpp) share: the prefix loop, the key part, and the split of a
// sequence into tokens. Both compile the same steps, so a tool reads a key text as the module does.
#pragma once

#include "bindings/key_code.h"
#include "bindings/key_spec_parts.h"
#include "platform/win32.h"

#include <cstddef>
#include <string_view>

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
        code = scan == -1 ? InvalidKeyCode : code | (static_cast<unsigned>(static_cast<unsigned short>(scan)) & 0x00FF);
        if constexpr (KeepParts) {
            parts->kind = KeyPartKind::Character;
            parts->keyScan = scan;
        }
    } else {
        KeyNameMap::const_iterator it = KeyNameTable.find(std::string_view(p, rest));
        const bool named = it != KeyNameTable.end();
        if (named) code |= static_cast<unsigned>(it->second) & 0xFF;
        if constexpr (KeepParts)
            parts->kind = named ? KeyPartKind::Name : rest == 0 ? KeyPartKind::None : KeyPartKind::Unknown;
    }
    if constexpr (KeepParts) parts->code = static_cast<KeyCode>(code);
    return static_cast<KeyCode>(code);
}
