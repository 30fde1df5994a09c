// kbkey list: a binding file in, what the module will do with it out, in the key notation: the
// modes in order with their filters, one line per binding, and a note on each binding that never
// fires.
#include "bindings/key_notation.h"
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"
#include "tools/check/key_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small binding files from strings, runs the list command on them and compares the complete
// listing, then checks separately that the key notation survives a round trip. Command makes one
// line of XML and OneMode wraps such lines in a single mode; cases with several modes spell out
// the outer elements themselves. RunCases takes the resulting table through the command. Unlike
// the dump, the listing keeps file order and also shows bindings that a later one has replaced, so
// the order of the Command calls is part of what is tested.
std::string Command(const std::string& trigger, const std::string& keys, const std::string& more = "") {
    return "    <command type=\"keyseq\" trigger=\"" + trigger + "\"" + more + ">" + keys + "</command>\n";
}

// A file of one mode with the given attributes (" cls=\"Edit\"") around the given commands, which
// start at line 3.
std::string OneMode(const std::string& attributes, const std::string& commands) {
    return "<keybind>\n  <mode" + attributes + ">\n" + commands + "  </mode>\n</keybind>\n";
}

struct Case {
    const char* behaviour;
    std::vector<std::string> options;  // before the subcommand
    std::string file;
    std::string out;
};

// For files the command can read, including those without modes. Notes about bindings that never
// fire belong to the normal output: the status stays 0 and nothing goes to the error stream.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        KbkeyRun run = RunKbkeyOnFile(c.options, "list", c.file);
        EXPECT_EQ(run.out, c.out) << c.behaviour;
        EXPECT_EQ(run.status, 0) << c.behaviour;
        EXPECT_EQ(run.err, "") << c.behaviour;
    }
}

TEST(KbkeyList, KeysInTheNotation) {
    // Prefixes come out as C, M, S, W whatever order the file used, and a repeated one collapses,
    // so C-C-x is shown as C-x. The keys start two spaces after a trigger column that is at least
    // five wide: C-f is followed by four spaces, while the ten characters of C-M-S-W-F4 push each
    // row of that mode out to twelve.
    RunCases({
        {"each-modifier-and-all-four-in-the-notation-s-order", {},
         OneMode(" cls=\"Edit\"", Command("C-x", "HOME") + Command("M-x", "END") + Command("S-x", "UP") +
                                      Command("W-x", "DOWN") + Command("W-S-M-C-F4", "F24")),
         "mode 1 cls=\"Edit\"\n"
         "  C-x         HOME\n"
         "  M-x         END\n"
         "  S-x         UP\n"
         "  W-x         DOWN\n"
         "  C-M-S-W-F4  F24\n"},
        {"multi-key-sequence-with-its-own-modifiers", {}, OneMode(" cls=\"Edit\"", Command("C-k", "S-END DELETE")),
         "mode 1 cls=\"Edit\"\n"
         "  C-k    S-END DELETE\n"},
        // A character names only its key: the one typed without Shift stands for it.
        {"characters-show-the-key-they-name", {},
         OneMode(" cls=\"Edit\"", Command("C-F", "A ? 7 S-/") + Command("C--", "C-C-x")),
         "mode 1 cls=\"Edit\"\n"
         "  C-f    a / 7 S-/\n"
         "  C--    C-x\n"},
        {"empty-sequence-and-keys-without-a-key", {},
         OneMode(" cls=\"Edit\"", Command("C-w", "") + Command("C-q", "HOME NOKEY C- END")),
         "mode 1 cls=\"Edit\"\n"
         "  C-w    (no keys)\n"
         "  C-q    HOME (no key) C- END\n"},
    });
}

TEST(KbkeyList, ModesAndTheirFilters) {
    // The word "replaces" moves to the mode line when it holds for the whole mode. Once a single
    // command differs, as C-e with replace="no" does, the mode line drops it and each replacing
    // binding carries it instead. Filters print in the order cls, parentcls, topcls, and empty
    // ones are left out.
    RunCases({
        {"filters-in-the-module-s-order-and-a-mode-without-any", {},
         "<keybind>\n"
         "  <mode topcls=\"Notepad\" parentcls=\"#32770\" cls=\"Edit\">\n" + Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode parentcls=\"Dialog\"></mode>\n"
             "  <mode>\n" + Command("W-z", "C-z") +
             "  </mode>\n"
             "</keybind>\n",
         "mode 1 cls=\"Edit\" parentcls=\"#32770\" topcls=\"Notepad\"\n"
         "  C-f    RIGHT\n"
         "mode 2 parentcls=\"Dialog\"\n"
         "mode 3 any window\n"
         "  W-z    C-z\n"},
        {"replace-on-the-mode-is-said-once", {},
         OneMode(" cls=\"Edit\" replace=\"yes\"", Command("C-f", "RIGHT") + Command("C-w", "")),
         "mode 1 cls=\"Edit\" replaces\n"
         "  C-f    RIGHT\n"
         "  C-w    (no keys)\n"},
        {"replace-on-a-command", {}, OneMode(" cls=\"Edit\"", Command("C-f", "RIGHT", " replace=\"yes\"") + Command("C-b", "LEFT")),
         "mode 1 cls=\"Edit\"\n"
         "  C-f    RIGHT  replaces\n"
         "  C-b    LEFT\n"},
        {"command-that-passes-its-trigger-on-in-a-replacing-mode", {},
         OneMode(" cls=\"Edit\" replace=\"yes\"", Command("C-f", "RIGHT") + Command("C-e", "END", " replace=\"no\"")),
         "mode 1 cls=\"Edit\"\n"
         "  C-f    RIGHT  replaces\n"
         "  C-e    END\n"},
        {"class-names-quoted", {}, OneMode(" cls=\"a&quot;b\" topcls=\"c\\d\"", ""),
         "mode 1 cls=\"a\\\"b\" topcls=\"c\\\\d\"\n"},
        {"file-without-modes-lists-nothing", {}, "<keybind></keybind>\n", ""},
        {"file-without-keybind-lists-nothing", {}, "<config><mode cls=\"Edit\"></mode></config>\n", ""},
    });
}

// The second byte of 0x95 0x5C (a kanji in Shift_JIS) is a backslash in code page 1252.
TEST(KbkeyList, ClassNamesInTheSystemCodePage) {
    // The bytes come out raw here, where the dump would escape them. Only a real backslash is
    // doubled, so the same 0x5C stays single as a trail byte in 932 and becomes two in 1252.
    const std::string kanji = OneMode(" cls=\"\x95\x5C\x8E\xA6\"", Command("C-f", "RIGHT"));
    // The name is 256 bytes long. The cut keeps the 254 letters and the lead byte but loses its
    // trail byte, and a lead byte on its own is written as an escape.
    const std::string cut = OneMode(" cls=\"" + std::string(254, 'x') + "\x95\x5C\"", "");
    RunCases({
        {"double-byte-characters-stay-whole-in-932", {"--cp", "932"}, kanji,
         "mode 1 cls=\"\x95\x5C\x8E\xA6\"\n"
         "  C-f    RIGHT\n"},
        {"the-same-bytes-are-single-characters-in-1252", {"--cp", "1252"}, kanji,
         "mode 1 cls=\"\x95\\\\\x8E\xA6\"\n"
         "  C-f    RIGHT\n"},
        {"lead-byte-left-alone-by-the-cut-at-255-bytes", {"--cp", "932"}, cut,
         "mode 1 cls=\"" + std::string(254, 'x') + "\\x95\"\n"},
    });
}

TEST(KbkeyList, BindingsThatNeverFire) {
    // Only the first mode that accepts a window is used, with no fall-through: C-b in mode 2 is
    // dead although mode 1 does not bind it. Mode 2 is hidden because its filters are those of
    // mode 1 plus one more. Mode 3 is not, since a window in Notepad of a class other than Edit
    // still reaches it.
    RunCases({
        {"binding-replaced-by-a-later-one-with-the-same-trigger", {},
         OneMode(" cls=\"Edit\"", Command("M-S-F4", "HOME") + Command("C-b", "LEFT") + Command("S-M-F4", "END")),
         "mode 1 cls=\"Edit\"\n"
         "  M-S-F4  HOME  (never fires: the binding at line 5 replaces it)\n"
         "  C-b     LEFT\n"
         "  M-S-F4  END\n"},
        {"trigger-without-a-key", {}, OneMode(" cls=\"Edit\"", Command("C-FOO", "HOME") + Command("", "END")),
         "mode 1 cls=\"Edit\"\n"
         "  C-        HOME  (never fires: no key press matches it)\n"
         "  (no key)  END  (never fires: no key press matches it)\n"},
        {"modes-that-an-earlier-mode-hides", {},
         "<keybind>\n"
         "  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\" topcls=\"Notepad\">\n" + Command("C-b", "LEFT") + Command("C-f", "END") +
             "  </mode>\n"
             "  <mode topcls=\"Notepad\">\n" + Command("C-b", "LEFT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\">\n" + Command("C-a", "HOME") +
             "  </mode>\n"
             "</keybind>\n",
         "mode 1 cls=\"Edit\"\n"
         "  C-f    RIGHT\n"
         "mode 2 cls=\"Edit\" topcls=\"Notepad\"  (never used: mode 1 accepts every window that this one accepts)\n"
         "  C-b    LEFT  (never fires: mode 1 is used instead)\n"
         "  C-f    END  (never fires: mode 1 is used instead)\n"
         "mode 3 topcls=\"Notepad\"\n"
         "  C-b    LEFT\n"
         "mode 4 cls=\"Edit\"  (never used: mode 1 accepts every window that this one accepts)\n"
         "  C-a    HOME  (never fires: mode 1 is used instead)\n"},
        {"mode-without-filters-hides-every-later-one", {},
         "<keybind>\n  <mode></mode>\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "mode 1 any window\n"
         "mode 2 cls=\"Edit\"  (never used: mode 1 accepts every window that this one accepts)\n"
         "  C-f    RIGHT  (never fires: mode 1 is used instead)\n"},
        {"commands-that-bind-nothing-are-not-listed", {},
         OneMode(" cls=\"Edit\"", "    <command type=\"text\" trigger=\"C-f\">RIGHT</command>\n" + Command("C-b", "LEFT")),
         "mode 1 cls=\"Edit\"\n"
         "  C-b    LEFT\n"},
    });
}

// Ties the expected text to the example in the source tree, so a change to its bindings has to be
// made here too. All thirteen replace, hence the single word on the mode line.
TEST(KbkeyList, ExampleFile) {
    KbkeyRun run = RunKbkey({"list", std::string(KB_SOURCE_DIR) + "/examples/kbkey.xml"});
    EXPECT_EQ(run.out,
              "mode 1 cls=\"Edit\" replaces\n"
              "  C-f    RIGHT\n"
              "  C-b    LEFT\n"
              "  M-f    C-RIGHT\n"
              "  M-b    C-LEFT\n"
              "  C-n    DOWN\n"
              "  C-p    UP\n"
              "  C-a    HOME\n"
              "  C-e    END\n"
              "  C-v    PAGEDOWN\n"
              "  M-v    PAGEUP\n"
              "  C-d    DELETE\n"
              "  C-h    BS\n"
              "  C-k    S-END DELETE\n");
    EXPECT_EQ(run.status, 0);
}

// What the list writes reads back as the same code, for every key the notation has a name or a
// character for, with every set of prefixes.
TEST(KeyText, ReadsBackAsTheSameCode) {
    FillKeyNameTable();
    const KeyCharacters characters = ReadKeyCharacters();
    std::vector<std::string> keys;
    for (const KeyName& k : KeyNameList) keys.push_back(k.name);
    // Printable ASCII without the space. The minus sign is among them, so a key that looks like
    // the prefix separator is covered, as in C--.
    for (char c = 0x21; c < 0x7F; ++c) keys.push_back(std::string(1, c));
    for (const std::string& key : keys) {
        // Each of the four bits switches one prefix on: 5 writes the letters of entries 0 and 2,
        // and 0 leaves the bare key.
        for (unsigned prefixes = 0; prefixes < 16; ++prefixes) {
            std::string written;
            for (unsigned i = 0; i < 4; ++i)
                if (prefixes & (1u << i)) written += std::string(1, KeyPrefixes[i].letter) + "-";
            written += key;
            const KeyCode code = ParseKeySpec(written.c_str());
            const std::string text = KeyText(code, characters);
            // Codes are compared and not texts, because the text may differ from what was written:
            // A comes back as a, and ? as the key that types / without Shift.
            EXPECT_EQ(ParseKeySpec(text.c_str()), code) << written << " shown as " << text;
        }
    }
}

}  // namespace
