// The parts of a key text and the tokens of a key sequence, as the module reads them
// (US English layout): what kbkey check asks the key notation about.
#include "bindings/key_spec_parts.h"

#include "tests/support/key_names.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks the pieces that ReadKeySpec breaks a key text into and the tokens that KeySequenceTokens
// cuts from a sequence. PartsText prints the pieces as one line, which the first test compares
// with a literal. Both tests also give the same text to ParseKeySpec or ParseKeySequence, so the
// detailed reading and the plain parse cannot drift apart unnoticed on these cases. The fixture
// fills the name table first, because key names are looked up there.
const char* KindName(KeyPartKind kind) {
    switch (kind) {
    case KeyPartKind::None: return "none";
    case KeyPartKind::Character: return "character";
    case KeyPartKind::Name: return "name";
    case KeyPartKind::Unknown: return "unknown";
    }
    return "?";
}

// "PREFIXES [KEY PART] KIND (SCAN) -> CODE", the scan only for a character.
std::string PartsText(const std::string& keySpec) {
    const KeySpecParts p = ReadKeySpec(keySpec.data(), keySpec.size());
    // keyPart is an offset into the text. For C- it is 2, the length of the text, where substr
    // still gives an empty string; a larger offset would throw.
    std::string out = Hex(p.prefixes) + " [" + keySpec.substr(p.keyPart) + "] " + KindName(p.kind);
    // The cast keeps 16 bits, so a scan of -1 prints as 0xFFFF. The high byte carries the shift
    // state: ? scans as 0x01BF, and its code is 0x00BF.
    if (p.kind == KeyPartKind::Character) out += " (" + Hex(static_cast<unsigned short>(p.keyScan)) + ")";
    return out + " -> " + Hex(p.code);
}

class KeySpecReading : public testing::Test {
protected:
    // The listener that starts every test as a fresh process has emptied the table.
    void SetUp() override { FillKeyNameTable(); }
};

TEST_F(KeySpecReading, PrefixesKeyPartAndHowItNamesAKey) {
    struct Case {
        const char* behaviour;
        const char* keySpec;
        const char* parts;
    };
    const Case cases[] = {
        {"empty", "", "0x0000 [] none -> 0x0000"},
        {"prefix-without-key", "C-", "0x0200 [] none -> 0x0200"},
        {"character-keeps-its-shift-state-in-the-scan", "?", "0x0000 [?] character (0x01BF) -> 0x00BF"},
        {"prefixed-character", "C-x", "0x0200 [x] character (0x0058) -> 0x0258"},
        {"hyphen-after-a-prefix-is-the-key", "C--", "0x0200 [-] character (0x00BD) -> 0x02BD"},
        {"character-no-key-types", "\xA7", "0x0000 [\xA7] character (0xFFFF) -> 0xFFFF"},
        {"every-prefix-and-a-name", "W-S-M-C-RETURN", "0x0F00 [RETURN] name -> 0x0F0D"},
        {"name-beginning-with-a-prefix-letter", "CLEAR", "0x0000 [CLEAR] name -> 0x000C"},
        {"unknown-name-keeps-the-prefixes", "C-FOO", "0x0200 [FOO] unknown -> 0x0200"},
        {"lower-case-prefix-is-part-of-the-key", "c-x", "0x0000 [c-x] unknown -> 0x0000"},
        {"prefix-without-hyphen-ends-the-prefixes", "CM-x", "0x0000 [CM-x] unknown -> 0x0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartsText(c.keySpec), c.parts) << c.behaviour;
        EXPECT_EQ(ReadKeySpec(c.keySpec, std::strlen(c.keySpec)).code, ParseKeySpec(c.keySpec)) << c.behaviour;
    }
}

TEST_F(KeySpecReading, SequenceTokensStandWhereParseKeySequenceTakesThem) {
    struct Case {
        const char* behaviour;
        const char* text;
        const char* tokens;  // offset+length of each
    };
    // In the third text C-x starts at offset 2 and END at offset 8. The last text is one token of
    // 4 + 1 + 3 + 1 + 2 = 11 bytes.
    const Case cases[] = {
        {"empty", "", ""},
        {"spaces-only", "   ", ""},
        {"spaces-around-and-between", "  C-x   END ", "2+3 8+3"},
        {"tab-and-line-break-are-no-separators", "HOME\tEND\nUP", "0+11"},
    };
    for (const Case& c : cases) {
        std::string tokens;
        KeySequence codes;
        for (const KeyToken& t : KeySequenceTokens(c.text, std::strlen(c.text))) {
            tokens += (tokens.empty() ? "" : " ") + std::to_string(t.offset) + "+" + std::to_string(t.length);
            // Codes are added unfiltered here, while ParseKeySequence leaves out InvalidKeyCode;
            // the lists can agree because no text above holds a character that no key types.
            codes.push_back(ReadKeySpec(c.text + t.offset, t.length).code);
        }
        EXPECT_EQ(tokens, c.tokens) << c.behaviour;
        EXPECT_EQ(codes, ParseKeySequence(c.text)) << c.behaviour;
    }
}

}  // namespace
