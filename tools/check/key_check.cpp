// The check of one key text: its parts as ReadKeySpec gives them, and what a user most
// likely meant where it names no key.
#include "tools/check/key_check.h"

#include "bindings/key_notation.h"
#include "bindings/key_spec_parts.h"
#include "platform/win32.h"
#include "tools/check/key_text.h"
#include "tools/check/letter_case.h"
#include "tools/check/near_name.h"
#include "tools/check/quote.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Names from other programs and keyboards, and the key name that this notation has for each.
struct KeyAlias {
    const char* alias;
    const char* name;
};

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

bool IsKeyName(const std::string& name) { return KeyNameTable.find(name) != KeyNameTable.end(); }

// A modifier's name, as the messages say it.
const char* ModifierName(KeyCode bit) {
    return bit == KeyCtrl ? "Ctrl" : bit == KeyAlt ? "Alt" : bit == KeyShift ? "Shift" : "Windows";
}

// The modifiers of VkKeyScanA's shift state (1 Shift, 2 Ctrl, 4 Alt: a KeyCode's bits 8-10) in
// words, and as prefixes.
std::string ModifierWordsOf(unsigned state) {
    std::string words;
    for (const KeyPrefix& p : KeyPrefixes)
        if ((p.bit >> 8) & state) words += (words.empty() ? "" : "+") + std::string(ModifierName(p.bit));
    return words;
}

std::string PrefixesOf(unsigned state) { return PrefixText(static_cast<KeyCode>(state << 8)); }

// "modifiers are written as prefixes: C- Ctrl, M- Alt, S- Shift, W- Windows, as in "C-x"".
std::string PrefixHint() {
    std::string list;
    for (const KeyPrefix& p : KeyPrefixes)
        list += (list.empty() ? "" : ", ") + std::string(1, p.letter) + "- " + ModifierName(p.bit);
    return "modifiers are written as prefixes: " + list + ", as in " + Quote(PrefixesOf(KeyCtrl >> 8) + "x");
}

const char* LineBreakOrTab(const std::string& s) {
    for (char c : s) {
        if (c == '\n' || c == '\r') return "a line break";
        if (c == '\t') return "a tab";
    }
    return nullptr;
}

// The key names of the module's own table, as CloseName takes them.
std::vector<std::string> KeyNames() {
    std::vector<std::string> names;
    for (const auto& entry : KeyNameTable) names.push_back(entry.first);
    return names;
}

// What follows "no key named ..." for a key part of two bytes or more that names no key: the name
// that was most likely meant ("; did you mean ..."), or what in the notation was missed (": ...").
std::string UnknownNameHint(const std::string& keySpec, const std::string& keyPart, KeyRole role) {
    const std::string upper = InCase(keyPart, LetterCase::Upper);
    if (role == KeyRole::Trigger && keyPart.find(' ') != std::string::npos)
        return ": a trigger is a single key, and this one holds a space";
    for (const char* word : ModifierWords) {
        if (upper == word || upper.rfind(std::string(word) + "+", 0) == 0 || upper.rfind(std::string(word) + "-", 0) == 0)
            return ": " + PrefixHint();
    }
    // Lower-case prefixes: "c-x" is one key part, no prefix at all. Its prefixes raised to upper
    // case, with the key part as written or, for a name, in upper case, may name a key.
    const std::string upperSpec = InCase(keySpec, LetterCase::Upper);
    const size_t prefixesEnd = ReadKeySpec(upperSpec.data(), upperSpec.size()).keyPart;
    if (prefixesEnd > 0) {
        const std::string rest = keySpec.substr(prefixesEnd);
        for (const std::string& raised : {upperSpec.substr(0, prefixesEnd) + rest, upperSpec}) {
            if (raised != keySpec && VirtualKeyOf(ReadKeySpec(raised.data(), raised.size()).code) != 0)
                return ": modifier prefixes are upper-case: " + Quote(raised);
        }
    }
    for (const KeyAlias& a : KeyAliases)
        if (upper == a.alias && IsKeyName(a.name)) return DidYouMean(a.name);
    const std::string meant = MeantHint(keyPart, KeyNames());
    if (!meant.empty()) return meant;
    if (keyPart.size() == 2 && IsDBCSLeadByte(static_cast<BYTE>(keyPart[0])))
        return ": a double-byte character names no key";
    return "";
}

// The name of a virtual key among the key names, or its code in hex.
std::string VirtualKeyName(int vk) {
    if (const char* name = KeyNameOf(static_cast<unsigned>(vk))) return name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(vk));
    return hex;
}

}  // namespace

void CheckKeySpec(const std::string& keySpec, KeyRole role, size_t offset, Findings& findings) {
    const bool trigger = role == KeyRole::Trigger;
    const KeySpecParts parts = ReadKeySpec(keySpec.data(), keySpec.size());
    const KeyCode prefixes = parts.prefixes;
    const std::string keyPart = keySpec.substr(parts.keyPart);

    if (parts.kind == KeyPartKind::None) {
        if (trigger)
            findings.Error(offset, Quote(keySpec) + " has no key after its prefixes: no key press matches it");
        else
            findings.Warning(offset, Quote(keySpec) + " has no key after its prefixes: it presses and releases only the modifiers");
        return;
    }

    if (parts.kind == KeyPartKind::Character) {
        const char c = keyPart[0];
        if (const char* what = LineBreakOrTab(keyPart)) {
            findings.Error(offset, std::string(what) + " standing alone is read as a key (" +
                                       VirtualKeyName(VirtualKeyOf(parts.code)) +
                                       "): only spaces separate keys, so keep a command's keys on one line between its tags");
            return;
        }
        const SHORT scan = parts.keyScan;
        if (scan == -1) {
            findings.Error(offset, "no key of this keyboard layout types " + Quote(keyPart) +
                                       (trigger ? ": no key press matches this trigger, and the module binds nothing to it"
                                                : ": the module skips it"));
            return;
        }
        // The Shift, Ctrl and Alt that the character is typed with (1, 2, 4), less those the code has.
        const unsigned state = (static_cast<unsigned>(scan) >> 8) & 0x07;
        const unsigned missing = state & ~(static_cast<unsigned>(parts.code) >> 8);
        if (missing == 0) return;
        const bool capital = c >= 'A' && c <= 'Z' && missing == 1;
        if (capital) {
            // C-X means Ctrl and the X key; only a capital typed on its own is likely meant with Shift.
            if (!trigger && prefixes == 0)
                findings.Warning(offset, Quote(keyPart) + " presses the " + keyPart + " key without Shift, which types " +
                                             Quote(std::string(1, InCase(c, LetterCase::Lower))) + ": write " +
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

    if (parts.kind == KeyPartKind::Name) return;
    if (const char* what = LineBreakOrTab(keyPart)) {
        findings.Error(offset, Quote(keySpec) + " holds " + what + ", and only spaces separate keys: it names no key; keep a "
                                              "command's keys on one line between its tags");
        return;
    }
    findings.Error(offset, "no key named " + Quote(keyPart) + UnknownNameHint(keySpec, keyPart, role));
}
