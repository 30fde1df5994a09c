// Key codes and their text notation: KeyCode, KeySequence, the 49 key names and KeyNameTable,
// and the parsers of a key text and of a space-separated key sequence.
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

// One entry of the constant key-name list.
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

// The KeyCode of one key text ("C-x", "M-S-F4", "PAGEUP", "x"); null gives 0; InvalidKeyCode for
// a character that no key types. Never fails.
KeyCode ParseKeySpec(const char* keySpec);

// One KeyCode per space-separated token of text, in order, but none for a token that is
// InvalidKeyCode. Never fails.
KeySequence ParseKeySequence(const char* text);

// Appends the tokens of text, split at any byte of delimiters, to tokens and returns it.
std::vector<std::string>& SplitTokens(const std::string& text, const std::string& delimiters,
                                      std::vector<std::string>& tokens);
