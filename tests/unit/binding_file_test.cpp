// From binding file text to binding table: which elements become modes and commands, and what
// they bind. Each row is the text of a file and the table that the module builds from it.
#include "bindings/binding_walk.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "platform/win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/test_support.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// What the module makes of a binding file with these bytes.
BindingModeList Load(const std::string& text) {
    // Comes before the document is applied, because triggers and sequences are written with key
    // names that have to be resolved by then.
    FillKeyNameTable();
    // The document is passed as a range, not as a NUL-terminated string, so its length is the
    // string's own; the empty-document row passes an empty range.
    XmlNode* root = BuildXmlDocument(text.data(), text.data() + text.size());
    BindingModeList table;
    ApplyBindingDocument(root, table);
    // The tree is gone before the table is compared, so the table must hold its own copies of
    // filters and sequences; a pointer into a node would dangle in every check below.
    delete root;
    return table;
}

std::string InKeybind(const std::string& modes) { return "<keybind>" + modes + "</keybind>"; }
// The fixed class A is why rows built with this helper expect a first field of "A" and two empty
// filters after it.
std::string InMode(const std::string& commands) { return InKeybind("<mode cls=\"A\">" + commands + "</mode>"); }
// Both arguments go in as they are, without escaping. Rows rely on this to put entity references,
// child elements or a second attribute where they need them; a quote or an ampersand has to be
// written the way the file would have it.
std::string Command(const std::string& attributes, const std::string& text) {
    return "<command " + attributes + ">" + text + "</command>";
}

// The smallest file that binds something: one mode for class Edit in which C-f gives RIGHT.
const std::string EditCtrlF =
    InKeybind("<mode cls=\"Edit\">" + Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") + "</mode>");

struct Case {
    const char* behaviour;
    std::string text;
    // One row for each mode, in table order: the cls, parentcls and topcls filters, then the
    // bindings as trigger and sequence. The filters keep this order whatever the order of the
    // attributes, so topcls="Frame" cls="Edit" parentcls="Dialog" is expected as Edit, Dialog,
    // Frame. An empty filter stands for an attribute that the mode does not have.
    std::vector<ModeRow> expected;
};

void Check(const std::vector<Case>& cases) {
    // Every row is loaded into a table of its own, so no row depends on those before it. The
    // behaviour text is what identifies a failing row.
    for (const Case& c : cases) EXPECT_BINDING_TABLE(Load(c.text), c.expected) << c.behaviour;
}

// A direct child of keybind becomes a mode when its name is exactly "mode", and it takes its place
// in the table even with no commands, since lookup goes by position. The name runs up to a space
// or the closing bracket, so a self-closing mode without a space is called "mode/" and is passed
// over. Filters are decoded and then limited to 255 bytes: values of 256, 300 and 400 bytes all
// keep 255.
TEST(BindingFile, WhichElementsBecomeModes) {
    Check({
        {"ctrl-f-in-edit-binds-right", EditCtrlF, {{"Edit", "", "", {{"C-f", "RIGHT"}}}}},
        {"three-filters-from-their-attributes",
         InKeybind("<mode topcls=\"Frame\" cls=\"Edit\" parentcls=\"Dialog\"></mode>"),
         {{"Edit", "Dialog", "Frame", {}}}},
        {"modes-in-document-order",
         InKeybind("<mode cls=\"B\"></mode><mode cls=\"A\"></mode><mode cls=\"B\"></mode>"),
         {{"B", "", "", {}}, {"A", "", "", {}}, {"B", "", "", {}}}},
        {"mode-without-attributes-accepts-every-window",
         InKeybind("<mode>" + Command("type=\"keyseq\" trigger=\"C-a\"", "HOME") + "</mode>"),
         {{"", "", "", {{"C-a", "HOME"}}}}},
        {"mode-without-commands-still-takes-its-place",
         InKeybind("<mode cls=\"Edit\"></mode><mode cls=\"Edit\">" +
                   Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") + "</mode>"),
         {{"Edit", "", "", {}}, {"Edit", "", "", {{"C-f", "RIGHT"}}}}},
        {"self-closing-mode-with-space-is-a-mode", InKeybind("<mode cls=\"A\" />"), {{"A", "", "", {}}}},
        {"self-closing-mode-without-space-is-named-mode-slash", InKeybind("<mode/><mode cls=\"A\"></mode>"),
         {{"A", "", "", {}}}},
        {"other-children-of-keybind-are-ignored",
         InKeybind("<modes cls=\"X\"></modes><Mode cls=\"Y\"></Mode><mode cls=\"A\"></mode>"),
         {{"A", "", "", {}}}},
        {"mode-nested-in-mode-is-ignored",
         InKeybind("<mode cls=\"A\"><mode cls=\"B\">" + Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") +
                   "</mode></mode>"),
         {{"A", "", "", {}}}},
        {"mode-text-and-other-attributes-are-ignored",
         InKeybind("<mode cls=\"A\" class=\"B\" name=\"x\">words " +
                   Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") + " more words</mode>"),
         {{"A", "", "", {{"C-f", "RIGHT"}}}}},
        {"cls-of-300-bytes-keeps-255", InKeybind("<mode cls=\"" + std::string(300, 'c') + "\"></mode>"),
         {{std::string(255, 'c'), "", "", {}}}},
        {"parentcls-and-topcls-are-cut-too",
         InKeybind("<mode parentcls=\"" + std::string(256, 'p') + "\" topcls=\"" + std::string(400, 't') +
                   "\"></mode>"),
         {{"", std::string(255, 'p'), std::string(255, 't'), {}}}},
        {"filter-values-are-decoded", InKeybind("<mode cls=\"A&amp;B\" parentcls='&quot;q&quot;'></mode>"),
         {{"A&B", "\"q\"", "", {}}}},
        {"filter-names-are-case-sensitive", InKeybind("<mode CLS=\"Edit\" Cls=\"Edit\"></mode>"),
         {{"", "", "", {}}}},
    });
}

// Only the first keybind element at the top level counts; one inside another element, or a second
// one beside it, adds no modes. The last two rows differ in how far the input got. When it ends
// inside the keybind tag itself, there is nothing to read. When it ends inside a later command
// tag, mode A keeps its binding, and mode B, already opened, is kept without commands.
TEST(BindingFile, WhereTheKeybindElementIsRead) {
    Check({
        {"no-keybind-element-gives-empty-table",
         "<config><mode cls=\"Edit\">" + Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") +
             "</mode></config>",
         {}},
        {"keybind-without-modes-gives-empty-table", "<keybind>text</keybind>", {}},
        {"empty-document", "", {}},
        {"only-the-first-keybind-is-read",
         InKeybind("<mode cls=\"A\"></mode>") + InKeybind("<mode cls=\"B\"></mode>"), {{"A", "", "", {}}}},
        {"keybind-below-the-top-level-is-not-read", "<config>" + InKeybind("<mode cls=\"A\"></mode>") + "</config>",
         {}},
        {"keybind-after-other-top-level-elements",
         "<other></other><keybinds></keybinds>" + InKeybind("<mode cls=\"A\"></mode>"), {{"A", "", "", {}}}},
        {"keybind-name-is-case-sensitive", "<Keybind><mode cls=\"A\"></mode></Keybind>", {}},
        {"keybind-attributes-and-text-are-ignored",
         "<keybind cls=\"X\" version=\"2\">text<mode cls=\"A\"></mode></keybind>", {{"A", "", "", {}}}},
        {"declaration-and-comments-change-nothing",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!-- bindings -->\n<keybind>\n  <!-- edit -->\n"
         "  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n  </mode>\n"
         "</keybind>\n",
         {{"Edit", "", "", {{"C-f", "RIGHT"}}}}},
        {"refused-document-gives-empty-table", "<keybind", {}},
        {"document-cut-off-keeps-what-came-before",
         "<keybind><mode cls=\"A\">" + Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") +
             "</mode><mode cls=\"B\"><command type=\"keyseq\" trig",
         {{"A", "", "", {{"C-f", "RIGHT"}}}, {"B", "", "", {}}}},
    });
}

// A command binds only if its type is exactly "keyseq"; the trigger is then turned into a code and
// the text into a sequence. Bindings are keyed and ordered by that code, not by spelling or
// position: M-S-F4 and S-M-F4 share one entry, which ends up with END, and C-a is listed before
// C-f although it was written after it.
TEST(BindingFile, WhichCommandsBind) {
    // Most rows share this trigger, so what differs in them is the type, the nesting or the text.
    // A command that is passed over leaves the table alone: the "macro" row uses the same C-a and
    // HOME stays bound. A missing or unknown trigger does not stop the binding: without the
    // attribute the code is 0, and C-FOO is bound as the bare C- prefix.
    const std::string keyseq = "type=\"keyseq\" trigger=\"C-a\"";
    Check({
        {"later-command-with-same-trigger-wins",
         InMode(Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") +
                Command("type=\"keyseq\" trigger=\"C-f\"", "HOME")),
         {{"A", "", "", {{"C-f", "HOME"}}}}},
        {"triggers-compare-as-codes",
         InMode(Command("type=\"keyseq\" trigger=\"M-S-F4\"", "HOME") +
                Command("type=\"keyseq\" trigger=\"S-M-F4\"", "END")),
         {{"A", "", "", {{"M-S-F4", "END"}}}}},
        {"commands-listed-by-trigger-code",
         InMode(Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT") + Command(keyseq, "HOME")),
         {{"A", "", "", {{"C-a", "HOME"}, {"C-f", "RIGHT"}}}}},
        {"same-trigger-in-two-modes-is-independent",
         InKeybind("<mode cls=\"A\">" + Command(keyseq, "HOME") + "</mode><mode cls=\"B\">" +
                   Command(keyseq, "END") + "</mode>"),
         {{"A", "", "", {{"C-a", "HOME"}}}, {"B", "", "", {{"C-a", "END"}}}}},
        {"type-in-capitals-is-ignored", InMode(Command("type=\"KEYSEQ\" trigger=\"C-a\"", "HOME")),
         {{"A", "", "", {}}}},
        {"type-with-space-before-is-ignored", InMode(Command("type=\" keyseq\" trigger=\"C-a\"", "HOME")),
         {{"A", "", "", {}}}},
        {"type-with-space-after-is-ignored", InMode(Command("type=\"keyseq \" trigger=\"C-a\"", "HOME")),
         {{"A", "", "", {}}}},
        {"type-prefix-is-ignored", InMode(Command("type=\"keyse\" trigger=\"C-a\"", "HOME")), {{"A", "", "", {}}}},
        {"command-without-type-is-ignored", InMode(Command("trigger=\"C-a\"", "HOME")), {{"A", "", "", {}}}},
        {"ignored-command-keeps-the-earlier-binding",
         InMode(Command(keyseq, "HOME") + Command("type=\"macro\" trigger=\"C-a\"", "END")),
         {{"A", "", "", {{"C-a", "HOME"}}}}},
        {"command-without-trigger-binds-code-0", InMode(Command("type=\"keyseq\"", "HOME")),
         {{"A", "", "", {{"", "HOME"}}}}},
        {"unknown-trigger-keeps-its-prefix", InMode(Command("type=\"keyseq\" trigger=\"C-FOO\"", "HOME")),
         {{"A", "", "", {{"C-", "HOME"}}}}},
        {"other-attributes-of-command-are-ignored",
         InMode(Command("name=\"go\" type=\"keyseq\" comment=\"x\" trigger=\"C-a\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME"}}}}},
        {"command-nested-in-command-is-ignored",
         InMode(Command(keyseq, "HOME" + Command("type=\"keyseq\" trigger=\"C-f\"", "RIGHT"))),
         {{"A", "", "", {{"C-a", "HOME"}}}}},
        {"command-below-another-child-is-ignored",
         InMode("<group>" + Command(keyseq, "HOME") + "</group>"), {{"A", "", "", {}}}},
        {"command-attributes-in-apostrophes", InMode("<command type='keyseq' trigger='C-a'>HOME</command>"),
         {{"A", "", "", {{"C-a", "HOME"}}}}},
    });
}

// Only spaces separate keys. HOME and END joined by a line break are a single unknown token, and a
// line break with spaces around it is a token of its own, so that sequence has three entries. Text
// that is nothing but whitespace still counts as empty. An unknown name is not dropped but holds
// its place as 0, so HOME FOO END keeps three entries.
TEST(BindingFile, WhatACommandTextBinds) {
    // The trigger stays the same throughout, so each row shows only what its text does. Where a
    // child splits the text, the later piece replaces the earlier: HOME, a child, then END binds
    // END alone. In the nested-command row above nothing follows the child, so HOME survives
    // there.
    const std::string keyseq = "type=\"keyseq\" trigger=\"C-a\"";
    Check({
        {"command-without-content-binds-empty-sequence", InMode(Command(keyseq, "")),
         {{"A", "", "", {{"C-a", ""}}}}},
        {"self-closing-command-binds-empty-sequence", InMode("<command " + keyseq + "/>"),
         {{"A", "", "", {{"C-a", ""}}}}},
        {"whitespace-only-text-binds-empty-sequence", InMode(Command(keyseq, " \r\n\t ")),
         {{"A", "", "", {{"C-a", ""}}}}},
        {"runs-of-spaces-separate-keys", InMode(Command(keyseq, "  HOME   S-END ")),
         {{"A", "", "", {{"C-a", "HOME S-END"}}}}},
        {"line-break-inside-a-token-names-no-key", InMode(Command(keyseq, "HOME\nEND")),
         {{"A", "", "", {{"C-a", "NOKEY"}}}}},
        {"line-break-alone-is-a-one-byte-key", InMode(Command(keyseq, "HOME \n END")),
         {{"A", "", "", {{"C-a", "HOME \n END"}}}}},
        {"unknown-name-takes-its-place-as-0", InMode(Command(keyseq, "HOME FOO END")),
         {{"A", "", "", {{"C-a", "HOME NOKEY END"}}}}},
        {"text-after-a-child-replaces-the-text-before", InMode(Command(keyseq, "HOME<x></x>END")),
         {{"A", "", "", {{"C-a", "END"}}}}},
        {"names-are-case-sensitive", InMode(Command(keyseq, "home")), {{"A", "", "", {{"C-a", "NOKEY"}}}}},
    });
}

// "replace" on a command, or on its mode as the default of its commands: exactly "yes" or "no",
// anything else as if it were not there.
TEST(BindingFile, WhichBindingsReplaceTheirTrigger) {
    const std::string ctrlA = "type=\"keyseq\" trigger=\"C-a\"";
    const std::string ctrlF = "type=\"keyseq\" trigger=\"C-f\"";
    // The mode attributes are appended directly after the closing quote of cls, so each argument
    // has to begin with its own space.
    auto InModeWith = [](const std::string& modeAttributes, const std::string& commands) {
        return InKeybind("<mode cls=\"A\"" + modeAttributes + ">" + commands + "</mode>");
    };
    // The flag comes from the command if its value is valid, otherwise from the mode if that one
    // is valid, otherwise it is false. A mode of "yes" with a command of "1" therefore gives true,
    // and a mode of "YES" gives false. A numeric reference stays as written, so "y&#101;s" is not
    // "yes". A later command for the same trigger replaces the whole binding: the first sets the
    // flag, the second has no replace, and the result is false. On keybind the attribute has no
    // effect.
    Check({
        {"without-replace-the-trigger-is-passed-on", InMode(Command(ctrlA, "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"command-replace-yes", InMode(Command(ctrlA + " replace=\"yes\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", true}}}}},
        {"command-replace-no", InMode(Command(ctrlA + " replace=\"no\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"mode-replace-is-the-default-of-its-commands",
         InModeWith(" replace=\"yes\"", Command(ctrlA, "HOME") + Command(ctrlF, "RIGHT")),
         {{"A", "", "", {{"C-a", "HOME", true}, {"C-f", "RIGHT", true}}}}},
        {"command-value-wins-over-the-mode",
         InModeWith(" replace=\"yes\"", Command(ctrlA + " replace=\"no\"", "HOME") + Command(ctrlF, "RIGHT")),
         {{"A", "", "", {{"C-a", "HOME", false}, {"C-f", "RIGHT", true}}}}},
        {"command-yes-in-a-mode-of-no",
         InModeWith(" replace=\"no\"", Command(ctrlA + " replace=\"yes\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", true}}}}},
        {"replacing-empty-sequence-disables-the-key", InMode(Command(ctrlA + " replace=\"yes\"", "")),
         {{"A", "", "", {{"C-a", "", true}}}}},
        {"capitals-act-as-absent", InMode(Command(ctrlA + " replace=\"Yes\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"spaces-act-as-absent", InMode(Command(ctrlA + " replace=\" yes\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"other-words-act-as-absent", InMode(Command(ctrlA + " replace=\"true\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"an-invalid-command-value-leaves-the-mode-default",
         InModeWith(" replace=\"yes\"", Command(ctrlA + " replace=\"1\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", true}}}}},
        {"an-invalid-mode-value-is-no-default",
         InModeWith(" replace=\"YES\"", Command(ctrlA, "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"character-reference-is-not-decoded", InMode(Command(ctrlA + " replace=\"y&#101;s\"", "HOME")),
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
        {"later-command-sets-replace-anew",
         InMode(Command(ctrlA + " replace=\"yes\"", "HOME") + Command(ctrlA, "END")),
         {{"A", "", "", {{"C-a", "END", false}}}}},
        {"replace-on-keybind-is-ignored",
         "<keybind replace=\"yes\"><mode cls=\"A\">" + Command(ctrlA, "HOME") + "</mode></keybind>",
         {{"A", "", "", {{"C-a", "HOME", false}}}}},
    });
}

}  // namespace
