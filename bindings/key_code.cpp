// The key notation: modifier prefixes C-, M-, S-, W- before one character or one of 49 key names.
#include "bindings/key_code.h"

#include "platform/win32.h"

#include <cstring>

// Pairs each key name with the virtual-key code that ParseKeySpec puts in bits 0-7 of a KeyCode.
// Parsing doesn't read this list directly: FillKeyNameTable first copies it into KeyNameTable,
// where names are looked up.
const KeyName KeyNameList[KeyNameCount] = {
    {"BS", 0x08},       {"TAB", 0x09},      {"CLEAR", 0x0C},    {"RETURN", 0x0D},
    {"PAUSE", 0x13},    {"CAPS", 0x14},     {"ESCAPE", 0x1B},   {"SPACE", 0x20},
    {"PAGEUP", 0x21},   {"PAGEDOWN", 0x22}, {"END", 0x23},      {"HOME", 0x24},
    {"LEFT", 0x25},     {"UP", 0x26},       {"RIGHT", 0x27},    {"DOWN", 0x28},
    {"SELECT", 0x29},   {"EXECUTE", 0x2B},  {"PRNTSCRN", 0x2C}, {"INSERT", 0x2D},
    {"DELETE", 0x2E},   {"HELP", 0x2F},     {"APPS", 0x5D},     {"F1", 0x70},
    {"F2", 0x71},       {"F3", 0x72},       {"F4", 0x73},       {"F5", 0x74},
    {"F6", 0x75},       {"F7", 0x76},       {"F8", 0x77},       {"F9", 0x78},
    {"F10", 0x79},      {"F11", 0x7A},      {"F12", 0x7B},      {"F13", 0x7C},
    {"F14", 0x7D},      {"F15", 0x7E},      {"F16", 0x7F},      {"F17", 0x80},
    {"F18", 0x81},      {"F19", 0x82},      {"F20", 0x83},      {"F21", 0x84},
    {"F22", 0x85},      {"F23", 0x86},      {"F24", 0x87},      {"NUMLOCK", 0x90},
    {"SCROLL", 0x91},
};

// Must run before any key name is parsed, since until then the lookup finds no name. Running it
// again just sets the same entries.
void FillKeyNameTable() {
    for (const KeyName& k : KeyNameList) KeyNameTable[k.name] = k.code;
}

namespace {

KeyCode PrefixBit(char c) {
    switch (c) {
    case 'C': return KeyCtrl;
    case 'M': return KeyAlt;
    case 'S': return KeyShift;
    case 'W': return KeyWin;
    }
    return 0;
}

}  // namespace

// Modifier bits gather first, then the key's code is merged in: "M-S-F4" gives 0x400 | 0x100 |
// 0x73 = 0x573. Null gives 0.
KeyCode ParseKeySpec(const char* spec) {
    if (spec == nullptr) return 0;
    unsigned code = 0;
    const char* p = spec;
    // The hyphen test keeps a lone "C" a character rather than a prefix. At the terminating NUL,
    // PrefixBit gives 0, so p[1] is not read past the end.
    while (PrefixBit(p[0]) != 0 && p[1] == '-') {
        code |= PrefixBit(p[0]);
        p += 2;
    }
    size_t length = std::strlen(p);
    if (length == 1) {
        // The key of the character, with the Windows bit kept and VkKeyScanA's Shift, Ctrl and
        // Alt flags dropped: -1 (no key types it) becomes 0x08FF.
        code |= static_cast<unsigned>(static_cast<unsigned short>(VkKeyScanA(p[0]))) & 0x08FF;
    } else {
        KeyNameMap::const_iterator it = KeyNameTable.find(std::string(p, length));
        // An empty or unknown name leaves just the modifier bits: "C-" gives 0x200.
        if (it != KeyNameTable.end()) code |= static_cast<unsigned>(it->second) & 0xFF;
    }
    return static_cast<KeyCode>(code);
}

// Appends without clearing tokens first. Runs of delimiters yield no empty tokens: " a  b" split
// at spaces adds "a" and "b".
std::vector<std::string>& SplitTokens(const std::string& text, const std::string& delimiters,
                                      std::vector<std::string>& tokens) {
    size_t position = 0;
    while (position < text.size()) {
        size_t first = text.find_first_not_of(delimiters, position);
        if (first == std::string::npos) break;
        size_t last = text.find_first_of(delimiters, first);
        // The last token has no delimiter after it and runs to the end of text.
        if (last == std::string::npos) {
            tokens.push_back(text.substr(first));
            break;
        }
        tokens.push_back(text.substr(first, last - first));
        position = last;
    }
    return tokens;
}

// Keeps one entry per token, in order, even where ParseKeySpec gives 0. The text must not be null,
// as it is converted to a std::string.
KeySequence ParseKeySequence(const char* text) {
    std::vector<std::string> tokens;
    SplitTokens(text, " ", tokens);
    KeySequence sequence;
    sequence.reserve(tokens.size());
    for (const std::string& token : tokens) sequence.push_back(ParseKeySpec(token.c_str()));
    return sequence;
}
