// The key notation (key_notation.h): the 49 key names, the per-process table they are looked up
// in, and the module's parsers.
#include "bindings/key_notation.h"

#include <cstring>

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

void FillKeyNameTable() {
    // Each pair sets its entry, inserting it or overwriting the code already there. The search
    // that finds the entry also gives the place to insert at, and no string is made for a name
    // that is already in the table.
    for (const KeyName& k : KeyNameList) {
        const std::string_view name(k.name);
        KeyNameMap::iterator it = KeyNameTable.lower_bound(name);
        if (it != KeyNameTable.end() && !KeyNameTable.key_comp()(name, it->first))
            it->second = k.code;
        else
            KeyNameTable.emplace_hint(it, name, k.code);
    }
}

namespace {

// SplitTokens with the test for a delimiter byte given as isDelimiter.
template <class IsDelimiter>
std::vector<std::string>& SplitTokensAt(const std::string& text, IsDelimiter isDelimiter,
                                        std::vector<std::string>& tokens) {
    ForEachToken(text.data(), text.data() + text.size(), isDelimiter,
                 [&tokens](const char* first, size_t length) { tokens.emplace_back(first, length); });
    return tokens;
}

}  // namespace

KeyCode ParseKeySpec(const char* keySpec) {
    if (keySpec == nullptr) return 0;
    return ParseKeySpecRange<false>(keySpec, std::strlen(keySpec), nullptr);
}

std::vector<std::string>& SplitTokens(const std::string& text, const std::string& delimiters,
                                      std::vector<std::string>& tokens) {
    // Each byte is compared with each byte of the delimiter set in turn; a set of one byte, the
    // key sequence's space, is compared with directly.
    const char* const set = delimiters.data();
    const size_t setSize = delimiters.size();
    if (setSize == 1) {
        const char delimiter = set[0];
        return SplitTokensAt(text, [delimiter](char c) { return c == delimiter; }, tokens);
    }
    return SplitTokensAt(text, [set, setSize](char c) {
        for (size_t i = 0; i < setSize; ++i)
            if (set[i] == c) return true;
        return false;
    }, tokens);
}

KeySequence ParseKeySequence(const char* text) {
    // A token takes at least one byte and the space after it, so (length + 1) / 2 tokens at most:
    // room for that many, up to 16, spares the list its growth for every sequence of a usual
    // length without a pass to count them; a longer one grows as usual from there.
    const size_t length = std::strlen(text);
    const size_t most = (length + 1) / 2;
    std::vector<std::string> tokens;
    tokens.reserve(most < 16 ? most : 16);
    SplitTokens(std::string(text, length), KeySeparator, tokens);
    KeySequence sequence;
    sequence.reserve(tokens.size());
    for (const std::string& token : tokens) {
        const KeyCode code = ParseKeySpecRange<false>(token.data(), token.size(), nullptr);
        if (code != InvalidKeyCode) sequence.push_back(code);
    }
    return sequence;
}
