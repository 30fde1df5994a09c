// kbkey check: a binding file in, the diagnostics that point at its mistakes out, each with the
// line and column where the mistake starts.
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"
#include "tools/check/binding_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Expected output is written with FILE for the checked file's path.
std::string WithPath(const std::string& expected, const std::string& path) {
    // Rebuilds the expected text line by line and puts path in place of a leading FILE, so
    // "FILE:3:5: error" becomes the path followed by ":3:5: error". An empty text stays empty, and
    // a last line without a line break gains one.
    std::string out;
    size_t start = 0;
    while (start < expected.size()) {
        size_t end = expected.find('\n', start);
        // A last line without a line break ends where the text ends; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = expected.size();
        std::string line = expected.substr(start, end - start);
        // Only the start of a line is looked at, so the word FILE inside a message would stay as
        // it is. A line shorter than four bytes simply compares unequal.
        if (line.compare(0, 4, "FILE") == 0) line = path + line.substr(4);
        out += line + "\n";
        start = end + 1;
    }
    return out;
}

// One row of a test table: a whole binding file, with the exact output and exit status that
// checking it must give.
struct Case {
    // Shown with a failed comparison, so that the row can be found among the others of its table.
    const char* behaviour;
    std::string file;
    // This is the whole output and not a selection: a diagnostic that is missing, comes in
    // addition or stands in another place fails the row. Where a row expects several, they are in
    // the order of their line and column.
    std::string expected;  // FILE:LINE:COL: ... lines
    // 0 goes with an empty output and 1 with any diagnostic at all, so a file that earns only
    // warnings ends with 1 too.
    int status;
};

// Runs kbkey check on each row's file in turn. The comparisons are EXPECT and not ASSERT, so a row
// that fails does not keep the later ones from running.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The file lives in a temporary folder of its own until the end of this round. Its bytes
        // are written exactly as given, with no line-break conversion, so the lines and columns
        // counted in the tables hold on Windows as well.
        TempFile file(c.file);
        KbkeyRun run = RunKbkey({"check", file.Path()});
        // The temporary folder's name is random, which is why the tables write FILE and the real
        // path is put in only here.
        EXPECT_EQ(run.out, WithPath(c.expected, file.Path())) << c.behaviour;
        EXPECT_EQ(run.status, c.status) << c.behaviour;
        // Diagnostics are expected in run.out, so run.err must stay empty even for a file full of
        // errors.
        EXPECT_EQ(run.err, "") << c.behaviour;
    }
}

// A file with one mode for Edit controls around the given commands (lines 3 on).
std::string EditMode(const std::string& commands) {
    return "<keybind>\n"
           "  <mode cls=\"Edit\">\n" +
           commands +
           "  </mode>\n"
           "</keybind>\n";
}

// Builds one line with the command tag at column 5, the type's value at column 20 and the trigger
// attribute's name at column 28. The keys start at 39 plus the trigger's length: 42 after "C-x"
// and 44 after "C-FOO". Nothing is escaped here, so a caller who needs a quote or a less-than sign
// in the keys has to pass the reference for it.
std::string Command(const std::string& trigger, const std::string& keys) {
    return "    <command type=\"keyseq\" trigger=\"" + trigger + "\">" + keys + "</command>\n";
}

// In a line made by Command, the trigger's value starts at column 37 and the keys right after
// the trigger's closing quote and the greater-than sign.

TEST(KbkeyCheck, CleanFileReportsNothing) {
    // The first file passes because its narrower mode stands before the wider one with the same
    // cls, and the mode without filters comes last. In the chain, C-a presses C-e and C-e presses
    // END, which is bound to nothing, so it stops there. The last row is the one that does report:
    // with a space before its slash the tag is a complete command, one that has a trigger but no
    // keys.
    RunCases({
        {"two-modes-and-a-fallback",
         "<?xml version=\"1.0\"?>\n"
         "<!-- editing keys -->\n"
         "<keybind>\n"
         "  <mode cls=\"Edit\" topcls=\"Notepad\">\n"
         "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
         "    <command type='keyseq' trigger='M-S-F4'>C-END S-HOME</command>\n"
         "    <command type=\"keyseq\" trigger=\"C-k\">S-END DELETE</command>\n"
         "  </mode>\n"
         "  <mode cls=\"Edit\">\n"
         "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
         "    <command type=\"keyseq\" trigger=\"C-a\">HOME</command>\n"
         "    <command type=\"keyseq\" trigger=\"C-e\">END</command>\n"
         "  </mode>\n"
         "  <mode>\n"
         "    <command type=\"keyseq\" trigger=\"W-z\">C-z</command>\n"
         "  </mode>\n"
         "</keybind>\n",
         "", 0},
        {"chain-without-a-loop", EditMode(Command("C-a", "C-e") + Command("C-e", "END")), "", 0},
        {"predefined-references-decode", EditMode(Command("C-q", "S-&apos; S-&lt;")), "", 0},
        {"self-closing-command-with-space", EditMode("    <command type=\"keyseq\" trigger=\"C-x\" />\n"),
         "FILE:3:5: warning: \"C-x\" is bound to no keys: pressing it only releases its modifiers\n", 1},
    });
}

// The example is read from the source tree and not from a copy, so an edit to it that earns even
// one warning fails here.
TEST(KbkeyCheck, ExampleFileIsClean) {
    KbkeyRun run = RunKbkey({"check", std::string(KB_SOURCE_DIR) + "/examples/kbkey.xml"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
}

// The module reads its modes from a top-level keybind, so without one a single error says that
// nothing is bound. Its tail names the likely cause where the check finds one: the wrong case, a
// missing space before the slash, or a keybind that sits deeper in the file.
TEST(KbkeyCheck, WithoutTopLevelKeybindNothingIsBound) {
    // The error points at 1:1 in these rows, where the first element or the text starts. The
    // element config gets no warning for itself, but a mode or a keybind directly inside it does,
    // at its own position 2:3.
    RunCases({
        {"other-top-level-element", "<config>\n  <mode cls=\"Edit\"></mode>\n</config>\n",
         "FILE:1:1: error: no top-level \"keybind\" element, so the module binds no keys\n"
         "FILE:2:3: warning: \"mode\" inside \"config\" is ignored: the module reads \"keybind\" at the top level, "
         "\"mode\" directly inside it and \"command\" directly inside \"mode\"\n",
         1},
        {"name-in-the-wrong-case", "<KeyBind></KeyBind>\n",
         "FILE:1:1: error: no top-level \"keybind\" element, so the module binds no keys: this element is "
         "\"KeyBind\"; did you mean \"keybind\"?\n",
         1},
        {"self-closing-without-space", "<keybind/>\n",
         "FILE:1:1: error: no top-level \"keybind\" element, so the module binds no keys: \"<keybind/>\" is an "
         "element named \"keybind/\"; write <keybind> ... </keybind>\n",
         1},
        {"keybind-below-the-top-level", "<config>\n  <keybind></keybind>\n</config>\n",
         "FILE:1:1: error: no top-level \"keybind\" element, so the module binds no keys: the \"keybind\" at line 2 "
         "is not at the top level\n"
         "FILE:2:3: warning: \"keybind\" inside \"config\" is ignored: the module reads \"keybind\" at the top level, "
         "\"mode\" directly inside it and \"command\" directly inside \"mode\"\n",
         1},
        {"text-without-markup", "just some words\n",
         "FILE:1:1: error: the file holds no elements: the module binds no keys\n", 1},
    });
}

// A diagnostic about a key points at the token and not at the element: in "HOME FOO END" the keys
// start at column 42, so FOO is reported at 47. A missing trigger has no value to point at, so the
// tag's own column 5 is used. The same slip can weigh differently: a prefix without a key is an
// error in a trigger, which nothing can then match, but a warning in a sequence, where the
// modifiers are still pressed and released.
TEST(KbkeyCheck, KeysThatNameNoKey) {
    // In the row with the keys on their own line, the text is a line break, six spaces, UP, a line
    // break and four spaces. Split at the spaces, that gives a lone line break at 3:42, which is
    // read as RETURN, and UP with a line break attached at 4:7. A trigger with an unknown name
    // still leaves its mode counted as binding something, while a trigger character that no key
    // types does not, which adds the warning at 2:3.
    RunCases({
        {"unknown-name", EditMode(Command("C-FOO", "RIGHT")), "FILE:3:37: error: no key named \"FOO\"\n", 1},
        {"lower-case-prefix", EditMode(Command("c-x", "RIGHT")),
         "FILE:3:37: error: no key named \"c-x\": modifier prefixes are upper-case: \"C-x\"\n", 1},
        {"name-in-the-wrong-case", EditMode(Command("f1", "RIGHT")),
         "FILE:3:37: error: no key named \"f1\"; did you mean \"F1\"?\n", 1},
        {"name-from-another-program", EditMode(Command("C-j", "ENTER")),
         "FILE:3:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?\n", 1},
        {"modifier-spelt-out", EditMode(Command("Ctrl+x", "RIGHT")),
         "FILE:3:37: error: no key named \"Ctrl+x\": modifiers are written as prefixes: C- Ctrl, M- Alt, S- Shift, "
         "W- Windows, as in \"C-x\"\n",
         1},
        {"empty-trigger", EditMode(Command("", "RIGHT")),
         "FILE:3:37: error: the trigger is empty: it binds no key, and no key press matches it\n", 1},
        {"no-trigger", EditMode("    <command type=\"keyseq\">RIGHT</command>\n"),
         "FILE:3:5: error: this command has no \"trigger\": it binds no key, and no key press matches it\n", 1},
        {"prefix-without-key-in-trigger", EditMode(Command("C-", "RIGHT")),
         "FILE:3:37: error: \"C-\" has no key after its prefixes: no key press matches it\n", 1},
        {"prefix-without-key-in-sequence", EditMode(Command("C-x", "S- RIGHT")),
         "FILE:3:42: warning: \"S-\" has no key after its prefixes: it presses and releases only the modifiers\n", 1},
        {"trigger-of-two-keys", EditMode(Command("C-x C-s", "RIGHT")),
         "FILE:3:37: error: no key named \"x C-s\": a trigger is a single key, and this one holds a space\n", 1},
        {"unknown-key-in-the-middle-of-a-sequence", EditMode(Command("C-x", "HOME FOO END")),
         "FILE:3:47: error: no key named \"FOO\"\n", 1},
        {"tab-inside-a-token", EditMode(Command("C-n", "DOWN\tUP")),
         "FILE:3:42: error: \"DOWN\\x09UP\" holds a tab, and only spaces separate keys: it names no key; keep a "
         "command's keys on one line between its tags\n",
         1},
        {"keys-on-their-own-line",
         EditMode("    <command type=\"keyseq\" trigger=\"C-p\">\n      UP\n    </command>\n"),
         "FILE:3:42: error: a line break standing alone is read as a key (RETURN): only spaces separate keys, so "
         "keep a command's keys on one line between its tags\n"
         "FILE:4:7: error: \"UP\\x0a\" holds a line break, and only spaces separate keys: it names no key; keep a "
         "command's keys on one line between its tags\n",
         1},
        {"character-that-no-key-types", EditMode(Command("C-x", "\xB0")),
         "FILE:3:5: warning: \"C-x\" is bound to no keys: pressing it only releases its modifiers\n"
         "FILE:3:42: error: no key of this keyboard layout types \"\\xb0\": the module skips it\n",
         1},
        {"trigger-character-that-no-key-types", EditMode(Command("C-\xB0", "RIGHT")),
         "FILE:2:3: warning: this mode binds no keys\n"
         "FILE:3:37: error: no key of this keyboard layout types \"\\xb0\": no key press matches this trigger, and "
         "the module binds nothing to it\n",
         1},
        {"shifted-character-names-its-key-only", EditMode(Command("C-x", "?")),
         "FILE:3:42: warning: \"?\" is typed with Shift, but one character names only its key: this presses that "
         "key without Shift; write \"S-?\" to type \"?\"\n",
         1},
        {"shifted-character-as-trigger", EditMode(Command("C-?", "HOME")),
         "FILE:3:37: warning: \"?\" is typed with Shift, but one character names only its key: this trigger matches "
         "that key without Shift; write \"S-C-?\" to match the keys that type \"?\"\n",
         1},
        {"capital-letter-in-a-sequence", EditMode(Command("C-x", "A")),
         "FILE:3:42: warning: \"A\" presses the A key without Shift, which types \"a\": write \"S-A\" for a capital\n",
         1},
        {"capital-letter-as-trigger-is-fine", EditMode(Command("C-X", "HOME")), "", 0},
        {"reference-not-decoded", EditMode(Command("C-x", "&#60;")),
         "FILE:3:42: warning: \"&#60;\" is not decoded: the module decodes only &amp; &lt; &gt; &quot; &apos; and "
         "keeps this as written\n"
         "FILE:3:42: error: no key named \"&#60;\"\n",
         1},
        {"reference-read-by-its-first-letters", EditMode(Command("C-x", "S-&gtx;")),
         "FILE:3:42: error: no key named \">;\"\n"
         "FILE:3:44: warning: the module reads \"&gtx\" as \">\": it decodes only &amp; &lt; &gt; &quot; &apos;, by "
         "their first letters\n",
         1},
    });
}

// A name that the module does not know gets the one known name that is close to it: the same
// but for case, or (for names of four bytes or more) at most two edits away, if only one is.
TEST(KbkeyCheck, NamesThatAreNearlyKnown) {
    // The rows that use this start have a trigger of three bytes, so their keys begin at column
    // 42.
    const std::string unread = "FILE:3:42: error: no key named ";
    // DOWM is one edit from DOWN and PAGEDWON is two from PAGEDOWN, but DOWNXYZ has three letters
    // too many and gets no hint. UPP is one edit from UP but only three bytes long, so it gets
    // none either. The hint for "esc" cannot come from closeness, as it is three letters short of
    // ESCAPE; it is one of the names from other programs, like ENTER. Where a command is ignored,
    // a second one for C-b keeps its mode from being empty, which would add a warning of its own.
    RunCases({
        {"key-name-one-letter-off", EditMode(Command("C-n", "DOWM")), unread + "\"DOWM\"; did you mean \"DOWN\"?\n", 1},
        {"trigger-with-two-letters-swapped", EditMode(Command("C-PAGEDWON", "END")),
         "FILE:3:37: error: no key named \"PAGEDWON\"; did you mean \"PAGEDOWN\"?\n", 1},
        {"case-and-a-letter-off", EditMode(Command("C-x", "dowm")), unread + "\"dowm\"; did you mean \"DOWN\"?\n", 1},
        {"case-alone-wins-over-a-name-two-edits-away", EditMode(Command("C-x", "Caps")),
         unread + "\"Caps\"; did you mean \"CAPS\"?\n", 1},
        {"case-alone-in-a-short-name", EditMode(Command("C-x", "up")), unread + "\"up\"; did you mean \"UP\"?\n", 1},
        {"two-names-equally-close-get-no-hint", EditMode(Command("C-x", "CAPPS")), unread + "\"CAPPS\"\n", 1},
        {"short-name-gets-no-guess", EditMode(Command("C-x", "UPP")), unread + "\"UPP\"\n", 1},
        {"three-edits-are-too-far", EditMode(Command("C-x", "DOWNXYZ")), unread + "\"DOWNXYZ\"\n", 1},
        {"name-from-another-program-in-lower-case", EditMode(Command("C-x", "esc")),
         unread + "\"esc\"; did you mean \"ESCAPE\"?\n", 1},
        {"lower-case-prefix-and-name", EditMode(Command("C-x", "s-end")),
         unread + "\"s-end\": modifier prefixes are upper-case: \"S-END\"\n", 1},
        {"type-one-letter-short",
         EditMode("    <command type=\"keysq\" trigger=\"C-f\">RIGHT</command>\n" + Command("C-b", "LEFT")),
         "FILE:3:20: error: the type is \"keysq\", not \"keyseq\", so the module ignores this command; did you mean "
         "\"keyseq\"?\n",
         1},
        {"element-misspelt-in-a-mode",
         EditMode("    <comand type=\"keyseq\" trigger=\"C-f\">RIGHT</comand>\n" + Command("C-b", "LEFT")),
         "FILE:3:5: warning: the element \"comand\" inside \"mode\" is ignored: only \"command\" elements are read; did "
         "you mean \"command\"?\n",
         1},
        {"short-element-gets-no-guess", "<keybind>\n  <mod cls=\"Edit\"></mod>\n</keybind>\n",
         "FILE:2:3: warning: the element \"mod\" inside \"keybind\" is ignored: only \"mode\" elements are read\n", 1},
        {"misspelt-keybind-is-pointed-at", "<notes />\n<keybnd>\n  <mode cls=\"Edit\"></mode>\n</keybnd>\n",
         "FILE:2:1: error: no top-level \"keybind\" element, so the module binds no keys: this element is \"keybnd\"; "
         "did you mean \"keybind\"?\n"
         "FILE:3:3: warning: \"mode\" inside \"keybnd\" is ignored: the module reads \"keybind\" at the top level, "
         "\"mode\" directly inside it and \"command\" directly inside \"mode\"\n",
         1},
        {"mode-attribute-one-letter-over", "<keybind>\n  <mode clss=\"Edit\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "FILE:2:9: warning: the attribute \"clss\" of \"mode\" is ignored: a mode reads \"cls\", \"parentcls\", "
         "\"topcls\" and \"replace\"; did you mean \"cls\"?\n",
         1},
        {"command-attribute-in-the-wrong-case",
         EditMode("    <command type=\"keyseq\" trigger=\"C-f\" Replace=\"yes\">RIGHT</command>\n"),
         "FILE:3:42: warning: the attribute \"Replace\" of \"command\" is ignored: a command reads \"type\", "
         "\"trigger\" and \"replace\"; did you mean \"replace\"?\n",
         1},
        {"keybind-reads-no-attributes", "<keybind replace=\"yes\">\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") +
                                            "  </mode>\n</keybind>\n",
         "FILE:1:10: warning: the attribute \"replace\" of \"keybind\" is ignored: \"keybind\" reads no attributes\n", 1},
    });
}

// A command that the module ignores is no binding, so a mode whose only command has a wrong type,
// or none, is also reported as binding no keys, at 2:3 and ahead of the command's own error. A
// command that merely lacks its trigger does not make the mode count as empty.
TEST(KbkeyCheck, CommandsTheModuleIgnores) {
    // In the last row with a lead byte, 0xE9 at column 45 takes the "<" of the end tag with it.
    // The key that starts at column 42 therefore runs on through the tag's name to the line break,
    // where the next space ends it; the command never closes, and the two end tags that follow do
    // not match it. In the row with a repeated trigger, the first one stands at column 28 and the
    // second, whose value counts, at column 42.
    RunCases({
        {"type-in-capitals", EditMode("    <command type=\"KeySeq\" trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:2:3: warning: this mode binds no keys\n"
         "FILE:3:20: error: the type is \"KeySeq\", not \"keyseq\", so the module ignores this command; did you "
         "mean \"keyseq\"?\n",
         1},
        {"type-with-a-space", EditMode("    <command type=\" keyseq\" trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:2:3: warning: this mode binds no keys\n"
         "FILE:3:20: error: the type is \" keyseq\", not \"keyseq\", so the module ignores this command; did you "
         "mean \"keyseq\"?\n",
         1},
        {"other-type", EditMode("    <command type=\"text\" trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:2:3: warning: this mode binds no keys\n"
         "FILE:3:20: error: the type is \"text\", not \"keyseq\", so the module ignores this command\n", 1},
        {"no-type", EditMode("    <command trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:2:3: warning: this mode binds no keys\n"
         "FILE:3:5: error: this command has no \"type\", so the module ignores it: add type=\"keyseq\"\n", 1},
        {"unquoted-value-is-not-read", EditMode("    <command type=\"keyseq\" trigger=C-f>RIGHT</command>\n"),
         "FILE:3:5: error: this command has no \"trigger\": it binds no key, and no key press matches it\n"
         "FILE:3:28: warning: not read as an attribute, and nothing after it in this tag is read: an attribute is "
         "NAME=\"VALUE\" or NAME='VALUE'\n",
         1},
        {"lead-byte-hides-the-closing-quote",
         "<keybind>\n  <mode cls=\"caf\xE9\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "FILE:2:9: warning: not read as an attribute, and nothing after it in this tag is read: an attribute is "
         "NAME=\"VALUE\" or NAME='VALUE'; the reader takes each byte from 0x81 to 0x9F and 0xE0 to 0xFC together "
         "with the byte after it, so a quote or \">\" right after one is not seen\n",
         1},
        {"lead-byte-hides-a-less-than-sign", EditMode(Command("C-e", "END") + Command("C-x", "caf\xE9")),
         "FILE:4:42: error: \"caf\\xe9</command>\\x0a\" holds a line break, and only spaces separate keys: it "
         "names no key; keep a command's keys on one line between its tags\n"
         "FILE:4:45: warning: the byte \"\\xe9\" hides the \"<\" after it, which starts no tag: the reader takes "
         "each byte from 0x81 to 0x9F and 0xE0 to 0xFC together with the byte after it\n"
         "FILE:5:3: error: the end tag \"</mode>\" does not match the open element \"command\" (line 4): it is "
         "ignored, and \"command\" stays open, so what follows goes inside it\n"
         "FILE:6:1: error: the end tag \"</keybind>\" does not match the open element \"command\" (line 4): it is "
         "ignored, and \"command\" stays open, so what follows goes inside it\n",
         1},
        {"unknown-attribute", EditMode("    <command type=\"keyseq\" key=\"C-f\" trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:3:28: warning: the attribute \"key\" of \"command\" is ignored: a command reads \"type\", "
         "\"trigger\" and \"replace\"\n",
         1},
        {"attribute-given-twice",
         EditMode("    <command type=\"keyseq\" trigger=\"C-b\" trigger=\"C-f\">RIGHT</command>\n"),
         "FILE:3:42: warning: \"trigger\" is given a second time in this tag: the module keeps this value and "
         "ignores the one at column 28\n",
         1},
    });
}

// "replace" takes exactly "yes" or "no"; anything else is read as no value at all, which the check
// calls an error, saying what the module does instead. A replacing binding without keys turns a
// key off, which is no mistake.
TEST(KbkeyCheck, ReplaceValues) {
    // The replace value starts at column 51 of a command line, and at column 29 of the mode's.
    auto Replacing = [](const std::string& value, const std::string& keys, const std::string& trigger = "C-f") {
        // The value lands on column 51 only while the trigger is three bytes long, as C-f and C-b
        // are.
        return "    <command type=\"keyseq\" trigger=\"" + trigger + "\" replace=\"" + value + "\">" + keys +
               "</command>\n";
    };
    auto ModeReplacing = [](const std::string& value, const std::string& commands) {
        return "<keybind>\n  <mode cls=\"Edit\" replace=\"" + value + "\">\n" + commands + "  </mode>\n</keybind>\n";
    };
    // What the module does instead depends on the surroundings: a bad value on a command falls
    // back to its mode's "yes" if there is one, and otherwise the trigger is passed on. The advice
    // about lower case and spaces comes only with "Yes" and "no ", which would be right without
    // the capital or the space; "true" and the empty value do not get it. The two rows with an
    // empty sequence are clean only because their binding replaces: without that, a command with
    // no keys earns a warning.
    RunCases({
        {"yes-and-no-are-clean", EditMode(Replacing("yes", "RIGHT") + Replacing("no", "LEFT", "C-b")),
         "", 0},
        {"mode-default-is-clean", ModeReplacing("yes", Command("C-f", "RIGHT") + Replacing("no", "LEFT", "C-b")),
         "", 0},
        {"replacing-empty-sequence-turns-a-key-off", EditMode(Replacing("yes", "")), "", 0},
        {"empty-sequence-in-a-replacing-mode", ModeReplacing("yes", Command("C-f", "")), "", 0},
        {"capitals-on-a-command", EditMode(Replacing("Yes", "RIGHT")),
         "FILE:3:51: error: the replace value is \"Yes\", not \"yes\" or \"no\", so the module ignores it and "
         "passes the trigger on to the program; it must be exactly \"yes\" or \"no\", in lower case and without "
         "spaces\n",
         1},
        {"other-word-in-a-replacing-mode", ModeReplacing("yes", Replacing("true", "RIGHT")),
         "FILE:3:51: error: the replace value is \"true\", not \"yes\" or \"no\", so the module ignores it and "
         "takes its mode's replace=\"yes\"; it must be exactly \"yes\" or \"no\"\n",
         1},
        {"space-on-a-mode", ModeReplacing("no ", Command("C-f", "RIGHT")),
         "FILE:2:29: error: the replace value is \"no \", not \"yes\" or \"no\", so the module ignores it: its "
         "commands pass their triggers on unless they say replace=\"yes\"; it must be exactly \"yes\" or \"no\", in "
         "lower case and without spaces\n",
         1},
        {"empty-value", EditMode(Replacing("", "RIGHT")),
         "FILE:3:51: error: the replace value is \"\", not \"yes\" or \"no\", so the module ignores it and passes "
         "the trigger on to the program; it must be exactly \"yes\" or \"no\"\n",
         1},
    });
}

// Triggers are compared by the key and modifiers they stand for and not by their spelling, so
// M-S-F4 and S-M-F4 collide, and the message quotes the earlier spelling when it differs. The
// warning points at the later binding, which is the one in force.
TEST(KbkeyCheck, TriggerBoundTwiceInOneMode) {
    RunCases({
        {"same-trigger-later-wins", EditMode(Command("C-f", "RIGHT") + Command("C-b", "LEFT") + Command("C-f", "END")),
         "FILE:5:37: warning: \"C-f\" is already bound in this mode at line 3: this later binding, at line 5, "
         "replaces it\n",
         1},
        {"same-code-written-otherwise", EditMode(Command("M-S-F4", "HOME") + Command("S-M-F4", "END")),
         "FILE:4:37: warning: \"S-M-F4\" is already bound in this mode at line 3 (as \"M-S-F4\"): this later "
         "binding, at line 4, replaces it\n",
         1},
        {"same-trigger-in-two-modes-is-fine",
         "<keybind>\n"
         "  <mode cls=\"Edit\">\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode cls=\"RichEdit20A\">\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "</keybind>\n",
         "", 0},
    });
}

// A window gets the first mode whose filters it meets, so a mode is never used when an earlier one
// accepts every window that it would accept. The earlier mode may have no filters, the same
// filters with the attributes in another order, or only some of the later mode's filters.
TEST(KbkeyCheck, ModesThatAreNeverUsed) {
    RunCases({
        {"after-a-mode-without-filters",
         "<keybind>\n"
         "  <mode>\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "</keybind>\n",
         "FILE:5:3: warning: this mode is never used: the mode at line 2 has no filters and accepts every window, "
         "and only the first mode that accepts a window is used\n",
         1},
        {"same-filters-twice",
         "<keybind>\n"
         "  <mode cls=\"Edit\" topcls=\"Notepad\">\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode topcls=\"Notepad\" cls=\"Edit\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "</keybind>\n",
         "FILE:5:3: warning: this mode is never used: the mode at line 2 has the same filters, and only the first "
         "mode that accepts a window is used\n",
         1},
        {"wider-mode-first",
         "<keybind>\n"
         "  <mode cls=\"Edit\">\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\" parentcls=\"Dialog\" topcls=\"Notepad\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "</keybind>\n",
         "FILE:5:3: warning: this mode is never used: the mode at line 2 accepts every window that this one accepts "
         "(it filters only on cls=\"Edit\"), and only the first mode that accepts a window is used\n",
         1},
        {"narrower-mode-first-hides-nothing",
         "<keybind>\n"
         "  <mode cls=\"Edit\" topcls=\"Notepad\">\n" +
             Command("C-f", "RIGHT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "  <mode topcls=\"Notepad\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "</keybind>\n",
         "", 0},
        {"mode-without-commands-hides-the-later-ones-in-its-windows",
         "<keybind>\n"
         "  <mode cls=\"Edit\"></mode>\n"
         "  <mode topcls=\"Notepad\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "  <mode cls=\"Edit\">\n" +
             Command("C-b", "LEFT") +
             "  </mode>\n"
             "</keybind>\n",
         "FILE:2:3: warning: this mode binds no keys, and in the windows it accepts no later mode is used either\n"
         "FILE:6:3: warning: this mode is never used: the mode at line 2 has the same filters, and only the first "
         "mode that accepts a window is used\n",
         1},
    });
}

TEST(KbkeyCheck, FilterValues) {
    // Well past the limit: of these 300 bytes the last 45 are cut off.
    const std::string longName(300, 'x');
    // An attribute's name starts at column 9 of the mode's line, and its value follows the name,
    // the equals sign and the quote: column 14 for cls and column 17 for topcls. Mistakes in a
    // value are reported at the value, and an unknown attribute at its name.
    RunCases({
        {"longer-than-255-bytes-is-cut",
         "<keybind>\n  <mode cls=\"" + longName + "\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "FILE:2:14: warning: the cls value is 300 bytes long: the module keeps only its first 255 bytes\n", 1},
        {"spaces-around-a-class-name",
         "<keybind>\n  <mode topcls=\"Notepad \">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "FILE:2:17: warning: the topcls value \"Notepad \" has spaces around it: class names are compared exactly, "
         "so it accepts no window of class \"Notepad\"\n",
         1},
        {"unknown-attribute", "<keybind>\n  <mode class=\"Edit\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n",
         "FILE:2:9: warning: the attribute \"class\" of \"mode\" is ignored: a mode reads \"cls\", \"parentcls\", "
         "\"topcls\" and \"replace\"; did you mean \"cls\"?\n",
         1},
    });
}

// An element is read only at its own depth. One that is out of place is reported once, for
// everything in it: the command inside the inner mode gets no diagnostic of its own.
TEST(KbkeyCheck, ElementsAtADepthWhereTheyAreIgnored) {
    // A line from Command with two more spaces in front has its tag at column 7. In the row with a
    // nested command, the outer keys are RIGHT together with the line break after it, since only a
    // space ends a token, so an error at 3:42 joins the warning. The rows whose keybind is left
    // without a mode show that this alone earns no diagnostic.
    RunCases({
        {"command-directly-in-keybind", "<keybind>\n" + Command("C-f", "RIGHT") + "</keybind>\n",
         "FILE:2:5: warning: \"command\" directly inside \"keybind\" is ignored: commands go inside a \"mode\"\n", 1},
        {"mode-inside-a-mode",
         EditMode("    <mode cls=\"RichEdit\">\n  " + Command("C-b", "LEFT") + "    </mode>\n" + Command("C-f", "RIGHT")),
         "FILE:3:5: warning: \"mode\" inside a \"mode\" is ignored: modes go directly inside \"keybind\"\n", 1},
        {"command-inside-a-command",
         EditMode("    <command type=\"keyseq\" trigger=\"C-f\">RIGHT\n  " + Command("C-b", "LEFT") + "    </command>\n"),
         "FILE:3:42: error: \"RIGHT\\x0a\" holds a line break, and only spaces separate keys: it names no key; keep a "
         "command's keys on one line between its tags\n"
         "FILE:4:7: warning: \"command\" inside a \"command\" is ignored\n",
         1},
        {"mode-at-the-top-level", "<mode cls=\"Edit\"></mode>\n<keybind>\n</keybind>\n",
         "FILE:1:1: warning: \"mode\" outside \"keybind\" is ignored\n", 1},
        {"second-keybind",
         "<keybind>\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n<keybind>\n</keybind>\n",
         "FILE:6:1: warning: a second top-level \"keybind\" is ignored: only the first one, at line 1, is read\n", 1},
        {"other-element-in-keybind", "<keybind>\n  <Mode cls=\"Edit\"></Mode>\n</keybind>\n",
         "FILE:2:3: warning: the element \"Mode\" inside \"keybind\" is ignored: only \"mode\" elements are read; "
         "did you mean \"mode\"?\n",
         1},
        {"self-closing-mode-without-space", "<keybind>\n  <mode/>\n</keybind>\n",
         "FILE:2:3: warning: \"<mode/>\" is read as an element named \"mode/\", which is ignored: write \"<mode />\" "
         "with a space before the slash\n",
         1},
        {"text-in-a-mode", EditMode("    RIGHT\n" + Command("C-f", "RIGHT")),
         "FILE:3:5: warning: text inside \"mode\" is ignored: keys go inside its \"command\" elements\n", 1},
    });
}

// An end tag that names another element than the open one is ignored and the element stays open.
// One letter missing from a command's end tag therefore gives four diagnostics: the tag itself,
// the next command, which now counts as nested, and the two end tags after it.
TEST(KbkeyCheck, MarkupThatChangesWhatIsRead) {
    RunCases({
        {"misspelt-end-tag-leaves-the-command-open",
         EditMode("    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</comand>\n" + Command("C-b", "LEFT")),
         "FILE:3:47: error: the end tag \"</comand>\" does not match the open element \"command\" (line 3): it is "
         "ignored, and \"command\" stays open, so what follows goes inside it\n"
         "FILE:4:5: warning: \"command\" inside a \"command\" is ignored (is the \"command\" at line 3 closed?)\n"
         "FILE:5:3: error: the end tag \"</mode>\" does not match the open element \"command\" (line 3): it is "
         "ignored, and \"command\" stays open, so what follows goes inside it\n"
         "FILE:6:1: error: the end tag \"</keybind>\" does not match the open element \"command\" (line 3): it is "
         "ignored, and \"command\" stays open, so what follows goes inside it\n",
         1},
        {"end-tag-that-closes-nothing", EditMode(Command("C-f", "RIGHT")) + "</keybind>\n",
         "FILE:6:1: warning: the end tag \"</keybind>\" closes no open element: it is ignored\n", 1},
        {"file-ends-inside-a-tag", "<keybind>\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") + "    <command type=",
         "FILE:4:5: error: the file ends inside this tag (no \">\" follows): the module reads nothing from here on\n",
         1},
        {"empty-end-tag-closes-the-document",
         "<keybind>\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT") + "  </mode>\n</keybind>\n</ >\n<keybind>\n</keybind>\n",
         "FILE:7:1: error: not read: the end tag at line 6 has an empty name (a space after \"</\"), which closes the "
         "whole document, and the module reads nothing after it\n",
         1},
        {"comment-with-greater-than-sign", EditMode("    <!-- C-f > RIGHT -->\n" + Command("C-f", "RIGHT")),
         "FILE:3:5: warning: this comment ends at the first \">\" in it (line 3, column 14): what follows up to the "
         "next \"<\" is read as text\n"
         "FILE:3:16: warning: text inside \"mode\" is ignored: keys go inside its \"command\" elements\n",
         1},
        {"cdata-is-skipped", EditMode("    <command type=\"keyseq\" trigger=\"C-f\"><![CDATA[RIGHT]]></command>\n"),
         "FILE:3:5: warning: \"C-f\" is bound to no keys: pressing it only releases its modifiers\n"
         "FILE:3:42: warning: the module skips CDATA sections up to their first \">\": nothing in this one is read\n",
         1},
    });
}

// The module reads a file that ends with elements still open as if it closed them there; an
// editor or another XML reader refuses it.
TEST(KbkeyCheck, ElementsLeftOpenAtTheEnd) {
    const std::string modeLines = "<keybind>\n  <mode cls=\"Edit\">\n" + Command("C-f", "RIGHT");
    const std::string leftOpen = ": the module reads it all the same, but an editor or another XML reader would not\n";
    // The element that holds the bindings left open: the file may be cut off.
    const std::string cutOff = "FILE:1:1: error: the file ends with \"keybind\" still open (no \"</keybind>\" closes "
                               "it): the file looks cut off before its end, so keybind's hosts do not apply it\n";
    RunCases({
        {"keybind-never-closed", modeLines + "  </mode>\n",
         cutOff, 1},
        {"each-open-element-is-named", modeLines,
         cutOff +
             "FILE:2:3: warning: the file ends with \"mode\" still open (no \"</mode>\" closes it)" + leftOpen,
         1},
        {"file-ends-in-the-keys", "<keybind><mode><command type=\"keyseq\" trigger=\"C-f\">RIGHT",
         cutOff +
             "FILE:1:10: warning: the file ends with \"mode\" still open (no \"</mode>\" closes it)" + leftOpen +
             "FILE:1:16: warning: the file ends with \"command\" still open (no \"</command>\" closes it)" + leftOpen,
         1},
        {"other-top-level-element-left-open", EditMode(Command("C-f", "RIGHT")) + "<notes>\n",
         "FILE:6:1: warning: the file ends with \"notes\" still open (no \"</notes>\" closes it)" + leftOpen, 1},
        {"misspelt-end-tag-is-said-once", modeLines + "  </mode>\n</keybnd>\n",
         "FILE:5:1: error: the end tag \"</keybnd>\" does not match the open element \"keybind\" (line 1): it is "
         "ignored, and \"keybind\" stays open, so what follows goes inside it\n",
         1},
        {"closing-itself-leaves-nothing-open", "<keybind>\n  <mode cls=\"Edit\" />\n</keybind>\n",
         "FILE:2:3: warning: this mode binds no keys\n", 1},
    });
}

// Within one mode, a binding leads on to another when its sequence holds the other's trigger, at
// whatever place in the sequence. It is an error when following these steps comes back to the
// binding itself.
TEST(KbkeyCheck, BindingsThatFeedBackAreErrors) {
    RunCases({
        {"sequence-presses-its-own-trigger", EditMode(Command("RIGHT", "RIGHT")),
         "FILE:3:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" again, which the module "
         "would repeat without end\n",
         1},
        {"own-trigger-written-otherwise", EditMode(Command("M-S-F4", "HOME S-M-F4")),
         "FILE:3:37: error: \"M-S-F4\" feeds back into itself: its keys press \"M-S-F4\" again, which the module "
         "would repeat without end\n",
         1},
        {"two-bindings-press-each-other", EditMode(Command("C-a", "C-e") + Command("C-b", "LEFT") + Command("C-e", "C-a")),
         "FILE:3:37: error: \"C-a\" feeds back into itself: its keys press \"C-e\" (line 5), whose keys press \"C-a\" "
         "again, which the module would repeat without end\n"
         "FILE:5:37: error: \"C-e\" feeds back into itself: its keys press \"C-a\" (line 3), whose keys press \"C-e\" "
         "again, which the module would repeat without end\n",
         1},
        {"loop-of-three-and-a-way-into-it",
         EditMode(Command("C-x", "C-a") + Command("C-a", "HOME C-b") + Command("C-b", "C-n") + Command("C-n", "C-a")),
         "FILE:4:37: error: \"C-a\" feeds back into itself: its keys press \"C-b\" (line 5), whose keys press \"C-n\" "
         "(line 6), whose keys press \"C-a\" again, which the module would repeat without end\n"
         "FILE:5:37: error: \"C-b\" feeds back into itself: its keys press \"C-n\" (line 6), whose keys press \"C-a\" "
         "(line 4), whose keys press \"C-b\" again, which the module would repeat without end\n"
         "FILE:6:37: error: \"C-n\" feeds back into itself: its keys press \"C-a\" (line 4), whose keys press \"C-b\" "
         "(line 5), whose keys press \"C-n\" again, which the module would repeat without end\n",
         1},
        {"other-modes-do-not-count",
         "<keybind>\n"
         "  <mode cls=\"Edit\">\n" +
             Command("C-a", "C-e") +
             "  </mode>\n"
             "  <mode cls=\"RichEdit20A\">\n" +
             Command("C-e", "C-a") +
             "  </mode>\n"
             "</keybind>\n",
         "", 0},
        {"replaced-binding-does-not-count", EditMode(Command("C-a", "C-b") + Command("C-b", "C-a") + Command("C-b", "LEFT")),
         "FILE:5:37: warning: \"C-b\" is already bound in this mode at line 4: this later binding, at line 5, "
         "replaces it\n",
         1},
        {"same-key-with-shift-is-another-key", EditMode(Command("RIGHT", "S-RIGHT")), "", 0},
        {"trigger-that-names-no-key-never-fires", EditMode(Command("C-FOO", "C-BAR")),
         "FILE:3:37: error: no key named \"FOO\"\n"
         "FILE:3:44: error: no key named \"BAR\"\n",
         1},
    });
}

// What kbhost relies on: the table the module builds, and whether a binding feeds back.
TEST(CheckBindingDocument, TellsTheTableAndFeedback) {
    // C-f presses RIGHT and RIGHT presses C-f, a loop of two. The text is kept in a variable
    // because the check takes pointers to its first byte and past its last.
    const std::string looping = EditMode(Command("C-f", "RIGHT") + Command("RIGHT", "C-f"));
    BindingCheck check = CheckBindingDocument(looping.data(), looping.data() + looping.size());
    EXPECT_TRUE(check.read);
    EXPECT_TRUE(check.feedback);
    // ASSERT ends the test on any other size, because the next line indexes the first mode.
    ASSERT_EQ(check.table.size(), 1u);
    // Both bindings stay in the table although they feed back: the check reports the loop without
    // dropping anything, so a caller that must not run such a table has to look at the feedback
    // flag.
    EXPECT_EQ(check.table[0].commands.size(), 2u);
    // One error for each of the two bindings in the loop.
    EXPECT_EQ(CountDiagnostics(check, CheckSeverity::Error), 2);
    EXPECT_EQ(CountDiagnostics(check, CheckSeverity::Warning), 0);

    // The counterpart: RIGHT is no trigger in this document, so nothing leads back to C-f.
    const std::string fine = EditMode(Command("C-f", "RIGHT"));
    check = CheckBindingDocument(fine.data(), fine.data() + fine.size());
    EXPECT_FALSE(check.feedback);
    EXPECT_TRUE(check.diagnostics.empty());
}

// Every cut of a file full of mistakes is checked without a crash, and every diagnostic points
// into the bytes checked.
TEST(CheckBindingDocument, EveryTruncatedPrefixPointsIntoTheFile) {
    // Many kinds of mistake stand close together here, so that the cuts fall inside a comment, a
    // tag, an attribute's value, a reference and a CDATA section, as well as before and after the
    // empty end tag.
    const std::string file =
        "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<keybind>\n  <mode cls=\"Edit\" class='x' cls=\"E&amp;\">\n" +
        Command("C-f", "RIGHT") + Command("c-x", "C-f &#60; S-") + Command("RIGHT", "C-f") +
        "    <command type=\"KeySeq\" trigger=\"C-b\">LEFT</comand>\n" +
        "  <mode/><![CDATA[x]]>\n  </mode>\n<mode>\n</keybind>\n</ >\n<keybind/>\n";
    // Starts with a single byte, so the empty document is not among the cases, and ends with the
    // whole file.
    for (size_t n = 1; n <= file.size(); ++n) {
        // The prefix is a copy, so the rest of the file does not follow it in the buffer: a read
        // past the end cannot quietly find the bytes that were cut off.
        const std::string prefix = file.substr(0, n);
        // A prefix has one line more than it has line breaks. Cut right after the first break it
        // has two lines, the second of them empty, and a diagnostic may still point there.
        const int lines = static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n')) + 1;
        BindingCheck check = CheckBindingDocument(prefix.data(), prefix.data() + prefix.size());
        for (const CheckDiagnostic& d : check.diagnostics) {
            // Lines and columns count from 1. The length of the prefix goes into the failure
            // message, so the cut that failed can be repeated from it.
            EXPECT_GE(d.line, 1) << n << ": " << d.message;
            EXPECT_LE(d.line, lines) << n << ": " << d.message;
            EXPECT_GE(d.column, 1) << n << ": " << d.message;
        }
    }
}

}  // namespace
