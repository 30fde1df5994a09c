// Key codes and their text notation: KeyCode, KeySequence, the 49 key names and KeyNameTable,
// and the parsers of a key specification and of a space-separated key sequence.
#pragma once

#include "xml/xml_name_order.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Bits 0-7 virtual-key code (0 = no key), 0x100 Shift, 0x200 Ctrl, 0x400 Alt, 0x800 left Windows key.
typedef unsigned short KeyCode;

// KeyCode values in replay order, each in a 32-bit signed integer (high 16 bits 0). May be empty.
typedef std::vector<int> KeySequence;

const KeyCode KeyShift = 0x0100;
const KeyCode KeyCtrl = 0x0200;
const KeyCode KeyAlt = 0x0400;
const KeyCode KeyWin = 0x0800;

// The modifier prefixes of the key notation: the letter written before a hyphen, the modifier's
// bit, and its name. In the order C- Ctrl, M- Alt, S- Shift, W- Windows.
struct KeyPrefix {
    char letter;
    KeyCode bit;
    const char* modifier;
};
const int KeyPrefixCount = 4;
extern const KeyPrefix KeyPrefixes[KeyPrefixCount];

// One entry of the constant key-name list.
struct KeyName {
    const char* name;
    int code;
};
const int KeyNameCount = 49;
extern const KeyName KeyNameList[KeyNameCount];

// Per-process map from key name to virtual-key code, compared byte-wise then by length. Key parts
// are looked up as views, where they stand in a key specification.
typedef std::map<std::string, int, XmlNameLess> KeyNameMap;
extern KeyNameMap KeyNameTable;

// Sets the 49 pairs of KeyNameList in KeyNameTable, in list order.
void FillKeyNameTable();

// The KeyCode of one key specification ("C-x", "M-S-F4", "PAGEUP", "x"); null gives 0. Never fails.
KeyCode ParseKeySpec(const char* keySpec);

// How the key part of a key specification (what follows its prefixes) names a key.
enum class KeyPartKind {
    None,       // the key part is empty: the code has no virtual key
    Character,  // one byte: the key that types it on the keyboard layout (VkKeyScanA), if any does
    Name,       // one of the key names of KeyNameTable
    Unknown,    // two bytes or more that name no key: the code has no virtual key
};

// A key specification as ParseKeySpec reads it: the modifier prefixes (an upper-case C, M, S or W
// with a hyphen right after it, as many as there are), then the key part, the rest.
struct KeySpecParts {
    KeyCode prefixes;  // the bits of the prefixes: Shift, Ctrl, Alt, the Windows key
    size_t keyPart;    // where the key part begins, in bytes from the start of the specification
    KeyPartKind kind;
    short keyScan;     // for a Character, VkKeyScanA's answer (-1 when no key types it); else 0
    KeyCode code;      // what ParseKeySpec makes of it
};

// The parts of the key specification of length bytes at keySpec (no NUL inside). Never fails.
KeySpecParts ReadKeySpec(const char* keySpec, size_t length);

// One KeyCode per space-separated token of text, in order. Never fails.
KeySequence ParseKeySequence(const char* text);

// Where one token of a key sequence stands in its text.
struct KeyToken {
    size_t offset;
    size_t length;
};

// The tokens of the length bytes at text, in order, split as ParseKeySequence splits them.
std::vector<KeyToken> KeySequenceTokens(const char* text, size_t length);

// Appends the tokens of text, split at any byte of delimiters, to tokens and returns it.
std::vector<std::string>& SplitTokens(const std::string& text, const std::string& delimiters,
                                      std::vector<std::string>& tokens);
