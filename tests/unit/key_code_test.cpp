// Key texts and key sequences: text in, KeyCode values out (US English layout).
#include "bindings/key_notation.h"

#include "tests/support/key_names.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <string>

namespace {

// Drives the key notation with literal texts and compares the codes that come back. ParseKeySpec
// turns one key text into one code; ParseKeySequence cuts a line at spaces and yields a
// KeySequence, which SequenceHex flattens into one string so that a mismatch prints readably.
// Names are resolved through the global KeyNameTable, so FillKeyNameTable has to run before a name
// is parsed, which the KeyNotation fixture sees to. The tests outside the fixture set up their own
// state.
std::string SequenceHex(const KeySequence& sequence) {
    std::string out;
    // The separator goes in front of a code only once out holds something, so two codes become
    // "0x0021 0x0022" and an empty sequence stays "".
    for (int code : sequence) out += (out.empty() ? "" : " ") + Hex(code);
    return out;
}

class KeyNotation : public testing::Test {
protected:
    void SetUp() override { FillKeyNameTable(); }
};

struct SpecCase {
    const char* behaviour;
    const char* keySpec;
    int expected;
};

// A code is the key in the low byte with modifier bits above it: S 0x0100, C 0x0200, M 0x0400, W
// 0x0800. M-S-F4 is thus 0x0400 | 0x0100 | 0x73 = 0x0573. A name that is not found adds 0 and
// leaves the prefix bits (C-FOO gives 0x0200), while a character that no key types replaces the
// whole code by InvalidKeyCode, prefixes included.
const SpecCase SpecCases[] = {
    {"null-pointer-is-no-key", nullptr, 0x0000},
    {"empty-key-part-misses", "", 0x0000},
    {"ctrl-and-letter", "C-x", 0x0258},
    {"alt-shift-and-name", "M-S-F4", 0x0573},
    {"prefix-order-is-free", "S-M-F4", 0x0573},
    {"repeated-prefix-adds-nothing", "C-C-x", 0x0258},
    {"windows-bit", "W-e", 0x0845},
    {"name", "PAGEUP", 0x0021},
    {"prefix-and-name", "C-PAGEUP", 0x0221},
    {"shift-flag-of-character-dropped", "X", 0x0058},
    {"lower-case-is-same-key", "x", 0x0058},
    {"lone-modifier-letter-is-key-part", "C", 0x0043},
    {"name-beginning-with-C-gets-no-ctrl", "CLEAR", 0x000C},
    {"name-beginning-with-C-gets-no-ctrl-caps", "CAPS", 0x0014},
    {"name-beginning-with-S-gets-no-shift", "SPACE", 0x0020},
    {"name-beginning-with-S-gets-no-shift-select", "SELECT", 0x0029},
    {"name-beginning-with-S-gets-no-shift-scroll", "SCROLL", 0x0091},
    {"shift-and-space", "S-SPACE", 0x0120},
    {"ctrl-and-the-c-key", "C-C", 0x0243},
    {"lower-case-letter-is-no-prefix", "c-x", 0x0000},
    {"names-are-case-sensitive", "f1", 0x0000},
    {"empty-key-part-keeps-modifier", "C-", 0x0200},
    {"ctrl-and-hyphen-key", "C--", 0x02BD},
    {"unknown-name-keeps-prefix-bits", "C-FOO", 0x0200},
    {"shifted-character-names-its-key-only", "!", 0x0031},
    {"character-no-key-types-is-invalid", "\xA7", InvalidKeyCode},
    {"character-no-key-types-is-invalid-with-prefixes", "C-\xA7", InvalidKeyCode},
    {"tab-character", "\t", 0x0009},
    {"double-byte-character-is-a-name-and-misses", "\x82\xA0", 0x0000},
    {"every-modifier", "W-S-M-C-RETURN", 0x0F0D},
    {"prefix-without-hyphen-ends-prefixes", "CM-x", 0x0000},
};

TEST_F(KeyNotation, KeySpecifications) {
    for (const SpecCase& c : SpecCases)
        EXPECT_EQ(Hex(ParseKeySpec(c.keySpec)), Hex(c.expected)) << c.behaviour;
}

// The table holds the 49 names and nothing else, each with the code that Windows publishes for its
// key, and a key text of the name, alone or after a prefix, gives that code.
TEST_F(KeyNotation, EveryNameHasItsPublishedCode) {
    EXPECT_EQ(KeyNameCount, 49);
    EXPECT_EQ(KeyNameTable.size(), 49u);
    for (const PublishedKey& k : PublishedKeys) {
        const auto entry = KeyNameTable.find(k.name);
        // A missing name has to stop the test, since the next line dereferences entry.
        ASSERT_NE(entry, KeyNameTable.end()) << k.name << " (" << k.constant << ") is not in the table";
        EXPECT_EQ(Hex(entry->second), Hex(k.code)) << k.name << " is " << k.constant;
        EXPECT_EQ(Hex(ParseKeySpec(k.name)), Hex(k.code)) << k.name << " is " << k.constant;
        EXPECT_EQ(Hex(ParseKeySpec(("C-" + std::string(k.name)).c_str())), Hex(0x0200 | k.code)) << k.name;
    }
}

// Filling sets each listed name, overwriting what the table held under it, whether the table was
// empty or already full, and leaves exactly the list.
TEST(FillKeyNameTable, OverwritesWhatTheTableHeld) {
    struct Case {
        const char* behaviour;
        bool filledBefore;
        const char* name;
        int code;  // its key's published code
    };
    const Case cases[] = {
        {"empty-table-with-one-stray-value", false, "HOME", 0x24},
        {"second-fill-of-a-full-table", true, "BS", 0x08},
    };
    for (const Case& c : cases) {
        // The table is global, so it is emptied before the starting state of the case is built.
        KeyNameTable.clear();
        if (c.filledBefore) FillKeyNameTable();
        // 0x99 is the code of neither HOME nor BS, so it can remain only if the fill keeps what it
        // finds.
        KeyNameTable[c.name] = 0x99;
        FillKeyNameTable();
        // HOME and BS are listed names themselves, so the stray entry must be replaced, not
        // counted as a fiftieth.
        EXPECT_EQ(KeyNameTable.size(), 49u) << c.behaviour;
        EXPECT_EQ(Hex(KeyNameTable.at(c.name)), Hex(c.code)) << c.behaviour;
    }
}

struct SequenceCase {
    const char* behaviour;
    const char* text;
    const char* expected;
};

// C-x\tC-s is one token, whose key part x\tC-s is no name and leaves 0x0200. An unknown token
// keeps its place as 0x0000, but a token that parses to InvalidKeyCode is left out, so HOME \xA7
// C-\xA7 END gives two codes.
const SequenceCase SequenceCases[] = {
    {"two-names", "PAGEUP PAGEDOWN", "0x0021 0x0022"},
    {"spaces-before-between-after", "  C-x    C-s  ", "0x0258 0x0253"},
    {"empty-text", "", ""},
    {"spaces-only", "     ", ""},
    {"tab-is-no-separator", "C-x\tC-s", "0x0200"},
    {"lone-tab-token-is-a-character", "HOME \t END", "0x0024 0x0009 0x0023"},
    {"unknown-token-keeps-its-place", "HOME FOO END", "0x0024 0x0000 0x0023"},
    {"character-no-key-types-is-skipped", "HOME \xA7 C-\xA7 END", "0x0024 0x0023"},
    {"modifier-only-token", "C- x", "0x0200 0x0058"},
    {"line-break-inside-token-names-no-key", "HOME\nEND", "0x0000"},
};

TEST_F(KeyNotation, KeySequences) {
    for (const SequenceCase& c : SequenceCases)
        EXPECT_EQ(SequenceHex(ParseKeySequence(c.text)), c.expected) << c.behaviour;
}

TEST(SplitTokens, KeepsWhatTheListHeldAndProducesNoEmptyToken) {
    struct Case {
        const char* behaviour;
        const char* text;
        const char* delimiters;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"leading-trailing-repeated-delimiters", " a  b ", " ", {"first", "a", "b"}},
        {"any-byte-of-the-set-splits", "a,b;c", ",;", {"first", "a", "b", "c"}},
        {"empty-set-gives-one-token", "a b", "", {"first", "a b"}},
        {"empty-text-gives-nothing", "", " ", {"first"}},
        {"delimiters-only-give-nothing", ";;;", ";", {"first"}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry so that a split that cleared it would show.
        std::vector<std::string> tokens{"first"};
        // The split happens inside this check: it must return the caller's own list, and the next
        // line reads what was appended.
        EXPECT_EQ(&SplitTokens(c.text, c.delimiters, tokens), &tokens) << c.behaviour;
        EXPECT_EQ(tokens, c.expected) << c.behaviour;
    }
}

}  // namespace
