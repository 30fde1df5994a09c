// The check of one key specification: the prefixes and the key part as ParseKeySpec reads them,
// and what a user most likely meant where it names no key.
#include "tools/kbkey/check_parts.h"

#include "bindings/key_code.h"
#include "platform/win32.h"
#include "tools/kbkey/commands.h"

#include <cstdio>

namespace {

// Names from other programs and keyboards, and the key name that this notation has for each.
struct KeyAlias {
    // Compared with the key part after Upper, so it has to be written in upper case to match at
    // all.
    const char* alias;
    const char* name;
};

// Searched once the upper-case spelling is known to name no key: "Enter" becomes "ENTER" and
// brings the hint "RETURN". An alias that is itself a key name would never be reached.
const KeyAlias KeyAliases[] = {
    {"ENTER", "RETURN"},     {"RET", "RETURN"},         {"ESC", "ESCAPE"},      {"BACKSPACE", "BS"},
    {"BACK", "BS"},          {"BKSP", "BS"},            {"DEL", "DELETE"},      {"INS", "INSERT"},
    {"PGUP", "PAGEUP"},      {"PRIOR", "PAGEUP"},       {"PGDN", "PAGEDOWN"},   {"PAGEDN", "PAGEDOWN"},
    {"NEXT", "PAGEDOWN"},    {"CAPSLOCK", "CAPS"},      {"CAPITAL", "CAPS"},    {"SCROLLLOCK", "SCROLL"},
    {"PRINTSCREEN", "PRNTSCRN"}, {"PRINT", "PRNTSCRN"}, {"PRTSC", "PRNTSCRN"},  {"SNAPSHOT", "PRNTSCRN"},
    {"MENU", "APPS"},        {"BREAK", "PAUSE"},        {"SPC", "SPACE"},       {"NUMLK", "NUMLOCK"},
    {"SCRLK", "SCROLL"},     {"ARROWLEFT", "LEFT"},     {"ARROWRIGHT", "RIGHT"}, {"ARROWUP", "UP"},
    {"ARROWDOWN", "DOWN"},
};

// Names of the modifiers themselves, which are written as prefixes instead.
const char* const ModifierWords[] = {"CTRL", "CONTROL", "CTL", "ALT", "META", "SHIFT", "WIN", "WINDOWS", "SUPER", "CMD"};

const char PrefixHint[] = "modifiers are written as prefixes: C- Ctrl, M- Alt, S- Shift, W- Windows, as in \"C-x\"";

bool IsPrefixLetter(char c) { return c == 'C' || c == 'M' || c == 'S' || c == 'W'; }

// Call it with a letter that IsPrefixLetter accepts; any other would come out as KeyWin.
KeyCode PrefixBit(char c) {
    switch (c) {
    case 'C': return KeyCtrl;
    case 'M': return KeyAlt;
    case 'S': return KeyShift;
    default: return KeyWin;
    }
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Needs KeyNameTable to be filled; CheckBindingDocument and CheckBindingFile call FillKeyNameTable
// before they check a key.
bool IsKeyName(const std::string& name) { return KeyNameTable.find(name) != KeyNameTable.end(); }

// The modifiers of VkKeyScanA's shift state (1 Shift, 2 Ctrl, 4 Alt) in words, and as prefixes.
std::string ModifierWordsOf(unsigned state) {
    // State 3 gives "Ctrl+Shift", 6 gives "Ctrl+Alt" and 0 an empty string.
    std::string words;
    if (state & 2) words += "Ctrl";
    if (state & 4) words += words.empty() ? "Alt" : "+Alt";
    if (state & 1) words += words.empty() ? "Shift" : "+Shift";
    return words;
}

// Uses the same order as ModifierWordsOf, so 6 gives "C-M-", ready to stand in front of a key
// specification.
std::string PrefixesOf(unsigned state) {
    std::string prefixes;
    if (state & 2) prefixes += "C-";
    if (state & 4) prefixes += "M-";
    if (state & 1) prefixes += "S-";
    return prefixes;
}

const char* LineBreakOrTab(const std::string& s) {
    for (char c : s) {
        if (c == '\n' || c == '\r') return "a line break";
        if (c == '\t') return "a tab";
    }
    return nullptr;
}

// The hint for a key part of two bytes or more that names no key.
std::string UnknownNameHint(const std::string& keySpec, const std::string& keyPart, KeyRole role) {
    const std::string upper = Upper(keyPart);
    if (role == KeyRole::Trigger && keyPart.find(' ') != std::string::npos)
        return "a trigger is a single key, and this one holds a space";
    if (IsKeyName(upper)) return "key names are upper-case: " + Quote(upper);
    for (const KeyAlias& a : KeyAliases)
        if (upper == a.alias) return std::string("did you mean ") + Quote(a.name) + "?";
    // Lower-case prefixes: "c-x" is one key part, no prefix at all.
    std::string raised = keySpec;
    // Works on the whole specification because prefixes can be mixed: "C-m-x" leaves the key part
    // "m-x" and is raised to "C-M-x". lowered records that at least one letter was changed.
    bool lowered = false;
    for (size_t p = 0; p + 1 < raised.size() && raised[p + 1] == '-'; p += 2) {
        const char letter = Upper(std::string(1, raised[p]))[0];
        if (!IsPrefixLetter(letter)) break;
        lowered = lowered || letter != raised[p];
        raised[p] = letter;
    }
    // The raised spelling is parsed first, so the hint does not offer one that names no key
    // either.
    if (lowered && (ParseKeySpec(raised.c_str()) & 0xFF) != 0) return "modifier prefixes are upper-case: " + Quote(raised);
    for (const char* word : ModifierWords) {
        // rfind from position 0 can match at the start alone. "ctrl+x" is found through "CTRL+",
        // while "ALTO" is not taken for "ALT".
        if (upper == word || upper.rfind(std::string(word) + "+", 0) == 0 || upper.rfind(std::string(word) + "-", 0) == 0)
            return PrefixHint;
    }
    // One character to the user, but two bytes here, so it did not go through the single-character
    // branch of CheckKeySpec.
    if (keyPart.size() == 2 && IsDBCSLeadByte(static_cast<BYTE>(keyPart[0])))
        return "a double-byte character names no key";
    return "";
}

}  // namespace

std::string VirtualKeyName(int vk) {
    // Where several names share a code, the first in the list is used. A code without a name is
    // written in hex, 7 as "0x07".
    for (const KeyName& k : KeyNameList)
        if (k.code == vk) return k.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(vk));
    return hex;
}

void CheckKeySpec(const std::string& keySpec, KeyRole role, size_t offset, Findings& findings) {
    const bool trigger = role == KeyRole::Trigger;
    // The prefixes as ParseKeySpec takes them: an upper-case letter with a hyphen right after it.
    size_t p = 0;
    KeyCode prefixes = 0;
    // For "C-M-x" p goes from 0 to 2 to 4 and leaves "x". "C-" leaves an empty key part, while "C"
    // alone has no hyphen and stays a key.
    while (p + 1 < keySpec.size() && IsPrefixLetter(keySpec[p]) && keySpec[p + 1] == '-') {
        prefixes |= PrefixBit(keySpec[p]);
        p += 2;
    }
    const std::string keyPart = keySpec.substr(p);

    if (keyPart.empty()) {
        if (trigger)
            findings.Error(offset, Quote(keySpec) + " has no key after its prefixes: no key press matches it");
        else
            findings.Warning(offset, Quote(keySpec) + " has no key after its prefixes: it presses and releases only the modifiers");
        return;
    }

    if (keyPart.size() == 1) {
        const char c = keyPart[0];
        // Has to come before the VkKeyScanA test, which can find a key for a tab or a line break
        // and would let it through.
        if (const char* what = LineBreakOrTab(keyPart)) {
            const int vk = ParseKeySpec(keySpec.c_str()) & 0xFF;
            findings.Error(offset, std::string(what) + " standing alone is read as a key (" + VirtualKeyName(vk) +
                                       "): only spaces separate keys, so keep a command's keys on one line between its tags");
            return;
        }
        const SHORT scan = VkKeyScanA(c);
        // The answer depends on the keyboard layout in use when the check runs, so the same file
        // can give different findings on another layout.
        if (scan == -1) {
            findings.Error(offset, "no key of this keyboard layout types " + Quote(keyPart) +
                                       (trigger ? ", so no key press matches this trigger"
                                                : ": the module would press virtual key 0xFF with the Windows key"));
            return;
        }
        const unsigned state = (static_cast<unsigned>(scan) >> 8) & 0x07;
        // Shifting by 8 lines the prefix bits up with the shift state, and what remains is needed
        // but not written. On a US layout "!" needs 1: alone it misses 1, while "S-!" misses 0 and
        // passes.
        const unsigned missing = state & ~(static_cast<unsigned>(prefixes) >> 8);
        if (missing == 0) return;
        // "A" among a command's keys misses Shift and brings the advice to write "S-A". "C-X", or
        // "A" as a trigger, passes without a warning.
        const bool capital = c >= 'A' && c <= 'Z' && missing == 1;
        if (capital) {
            // C-X means Ctrl and the X key; only a capital typed on its own is likely meant with Shift.
            if (!trigger && prefixes == 0)
                findings.Warning(offset, Quote(keyPart) + " presses the " + keyPart + " key without Shift, which types " +
                                             Quote(std::string(1, static_cast<char>(c - 'A' + 'a'))) + ": write " +
                                             Quote("S-" + keyPart) + " for a capital");
            return;
        }
        const std::string words = ModifierWordsOf(missing);
        findings.Warning(offset, Quote(keyPart) + " is typed with " + words +
                                     ", but one character names only its key: " +
                                     (trigger ? "this trigger matches that key without " : "this presses that key without ") +
                                     words + "; write " + Quote(PrefixesOf(missing) + keySpec) + " to " +
                                     (trigger ? "match the keys that type " : "type ") + Quote(keyPart));
        return;
    }

    if (IsKeyName(keyPart)) return;
    // The caller splits at spaces alone, so two keys on separate lines arrive here as one key
    // part; this message names the cause before any hint is tried.
    if (const char* what = LineBreakOrTab(keyPart)) {
        findings.Error(offset, Quote(keySpec) + " holds " + what + ", and only spaces separate keys: it names no key; keep a "
                                              "command's keys on one line between its tags");
        return;
    }
    // The whole specification goes along with the key part because the hint about lower-case
    // prefixes is built from it.
    const std::string hint = UnknownNameHint(keySpec, keyPart, role);
    findings.Error(offset, "no key named " + Quote(keyPart) + (hint.empty() ? "" : ": " + hint));
}
