// Key codes in the key notation (key_text.h), from the module's key-name list and prefixes.
#include "tools/check/key_text.h"

#include "platform/win32.h"

#include <cstdio>

KeyCharacters ReadKeyCharacters() {
    KeyCharacters characters = {};
    bool plain[256] = {};
    for (int c = 0x21; c <= 0x7E; ++c) {
        const SHORT scan = VkKeyScanA(static_cast<CHAR>(c));
        if (scan == -1) continue;
        const unsigned vk = VirtualKeyOf(static_cast<unsigned short>(scan));
        const unsigned state = (static_cast<unsigned>(scan) >> 8) & 0xFF;
        // The module keeps bit 11 of the answer as the Windows bit: a character whose answer has
        // it names that key with the Windows key, not the key alone.
        if ((state & 0x08) != 0) continue;
        if (characters.of[vk] != 0 && (plain[vk] || (state & 0x07) != 0)) continue;
        characters.of[vk] = static_cast<char>(c);
        plain[vk] = (state & 0x07) == 0;
    }
    return characters;
}

std::string PrefixText(KeyCode code) {
    std::string text;
    for (const KeyPrefix& prefix : KeyPrefixes)
        if (code & prefix.bit) text += std::string(1, prefix.letter) + "-";
    return text;
}

const char* KeyNameOf(unsigned vk) {
    for (const KeyName& k : KeyNameList)
        if (static_cast<unsigned>(k.code) == vk) return k.name;
    return nullptr;
}

std::string KeyText(KeyCode code, const KeyCharacters& characters) {
    const std::string text = PrefixText(code);
    const unsigned vk = VirtualKeyOf(code);
    if (vk == 0) return text.empty() ? "(no key)" : text;
    if (const char* name = KeyNameOf(vk)) return text + name;
    if (characters.of[vk] != 0) return text + characters.of[vk];
    char hex[16];
    std::snprintf(hex, sizeof hex, "(key 0x%02X)", vk);
    return text + hex;
}

std::string SequenceText(const KeySequence& sequence, const KeyCharacters& characters) {
    if (sequence.empty()) return "(no keys)";
    std::string text;
    for (int code : sequence) text += (text.empty() ? "" : " ") + KeyText(static_cast<KeyCode>(code), characters);
    return text;
}
