// kbkey dump: the binding table that the module builds from a file, as text.
#include "bindings/binding_table.h"
#include "tests/support/binding_rows.h"
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"
#include "tools/kbkey/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the text form of a binding table in two steps: first the formatter alone, on tables built
// from rows in memory, then the dump command on whole files. Both tests walk a list of cases and
// compare the entire output, so a changed space or line break fails them. The file cases add what
// reading brings in: replace inherited from a mode, character references and the code page. The
// behaviour string labels a failure, and the loop still goes on to the remaining cases.
TEST(FormatBindingTable, OneLinePerModeAndPerBinding) {
    struct Case {
        const char* behaviour;
        std::vector<ModeRow> modes;
        const char* expected;
    };
    // A code is four hex digits, with the prefixes in the high byte and the key in the low one: S
    // adds 0x0100, C 0x0200, M 0x0400 and W 0x0800. So S-END is 0x0123 and W-S-M-C-a is 0x0F41. An
    // empty trigger becomes 0x0000 and still gets its line, sorted first.
    const Case cases[] = {
        {"empty-table-prints-nothing", {}, ""},
        {"ctrl-f-to-right", {{"Edit", "", "", {{"C-f", "RIGHT"}}}},
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x0246: 0x0027\n"},
        {"modes-numbered-from-one-in-table-order",
         {{"B", "", "", {}}, {"A", "Dialog", "Frame", {}}, {"", "", "", {}}},
         "mode 1 cls=\"B\" parentcls=\"\" topcls=\"\"\n"
         "mode 2 cls=\"A\" parentcls=\"Dialog\" topcls=\"Frame\"\n"
         "mode 3 cls=\"\" parentcls=\"\" topcls=\"\"\n"},
        {"bindings-by-ascending-trigger",
         {{"", "", "", {{"W-S-M-C-a", "HOME"}, {"", "END"}, {"C-f", "RIGHT"}}}},
         "mode 1 cls=\"\" parentcls=\"\" topcls=\"\"\n"
         "  0x0000: 0x0023\n"
         "  0x0246: 0x0027\n"
         "  0x0F41: 0x0024\n"},
        {"empty-sequence-ends-at-the-colon", {{"Edit", "", "", {{"C-f", ""}}}},
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x0246:\n"},
        {"several-codes-upper-case-hex", {{"Edit", "", "", {{"C--", "HOME S-END W-S-M-C-a NOKEY"}}}},
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x02BD: 0x0024 0x0123 0x0F41 0x0000\n"},
        {"replacing-binding-ends-with-replace",
         {{"Edit", "", "", {{"C-f", "RIGHT", true}, {"C-b", "", true}, {"C-e", "END"}}}},
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x0242: replace\n"
         "  0x0245: 0x0023\n"
         "  0x0246: 0x0027 replace\n"},
        {"filters-quoted", {{"a\"b", "c\\d", "\x95\x5C\t", {}}},
         "mode 1 cls=\"a\\\"b\" parentcls=\"c\\\\d\" topcls=\"\\x95\\\\\\x09\"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatBindingTable(BuildBindingTable(c.modes)), c.expected) << c.behaviour;
}

// The commands stand in the order C-f, C-b, C-k, but the dump sorts by trigger code, so C-b
// (0x0242) leads in the expected text. The empty M-S-F4 command must still show, as 0x0573 with
// nothing after the colon.
const char EditCtrlF[] =
    "<keybind>\n"
    "  <mode cls=\"Edit\">\n"
    "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
    "    <command type=\"keyseq\" trigger=\"C-b\">LEFT</command>\n"
    "    <command type=\"keyseq\" trigger=\"C-k\">S-END DELETE</command>\n"
    "  </mode>\n"
    "  <mode topcls=\"Frame\">\n"
    "    <command type=\"keyseq\" trigger=\"M-S-F4\"></command>\n"
    "  </mode>\n"
    "</keybind>\n";

TEST(KbkeyDump, PrintsTheTableTheModuleBuilds) {
    struct Case {
        const char* behaviour;
        std::vector<std::string> options;  // before the subcommand
        std::string file;
        std::string out;
    };
    // A command's own replace beats the one on its mode: C-f has none and takes the mode's yes,
    // while C-b says no and prints without the word.
    const Case cases[] = {
        {"bindings-of-two-modes", {}, EditCtrlF,
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x0242: 0x0025\n"
         "  0x0246: 0x0027\n"
         "  0x024B: 0x0123 0x002E\n"
         "mode 2 cls=\"\" parentcls=\"\" topcls=\"Frame\"\n"
         "  0x0573:\n"},
        {"replace-from-the-command-or-its-mode", {},
         "<keybind>\n"
         "  <mode cls=\"Edit\" replace=\"yes\">\n"
         "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
         "    <command type=\"keyseq\" trigger=\"C-b\" replace=\"no\">LEFT</command>\n"
         "  </mode>\n"
         "</keybind>\n",
         "mode 1 cls=\"Edit\" parentcls=\"\" topcls=\"\"\n"
         "  0x0242: 0x0025\n"
         "  0x0246: 0x0027 replace\n"},
        {"without-keybind-prints-nothing", {}, "<config><mode cls=\"Edit\"></mode></config>", ""},
        {"keybind-without-modes-prints-nothing", {}, "<keybind></keybind>", ""},
        {"file-without-markup-prints-nothing", {}, "just words\n", ""},
        // In code page 932 a lead byte takes the ampersand after it along, so no reference is decoded.
        {"single-byte-code-page-decodes-after-0x95", {"--cp", "1252"},
         "<keybind><mode cls=\"\x95&amp;\"></mode></keybind>",
         "mode 1 cls=\"\\x95&\" parentcls=\"\" topcls=\"\"\n"},
        {"code-page-932-keeps-the-pair-whole", {"--cp", "932"},
         "<keybind><mode cls=\"\x95&amp;\"></mode></keybind>",
         "mode 1 cls=\"\\x95&amp;\" parentcls=\"\" topcls=\"\"\n"},
    };
    for (const Case& c : cases) {
        KbkeyRun run = RunKbkeyOnFile(c.options, "dump", c.file);
        // A file with no keybind element, or with no markup at all, counts as an empty table and
        // not as an error, so status 0 and a silent error stream hold for each case.
        EXPECT_EQ(run.status, 0) << c.behaviour;
        EXPECT_EQ(run.out, c.out) << c.behaviour;
        EXPECT_EQ(run.err, "") << c.behaviour;
    }
}

}  // namespace
