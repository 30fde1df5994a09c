/*
 * Turns rows into a binding table through the module's own parsers and AppendMode, and turns a
 * table back into text. The comparison joins the two: it builds the expected table from the rows,
 * prints both tables with the same printer and compares the lines, so a difference that the lines
 * don't show goes unnoticed.
 */
#include "tests/support/binding_rows.h"

#include "bindings/key_notation.h"
#include "tests/support/key_names.h"
#include "tests/support/side_by_side.h"
#include "tests/support/window_classes.h"
#include "tests/support/xml_tree_text.h"

BindingModeList BuildBindingTable(const std::vector<ModeRow>& modes) {
    KeyNameMap before;
    // Swapping with an empty map sets the caller's names aside, so the parsing below sees just
    // what FillKeyNameTable puts in; the swap after the loop gives them back.
    before.swap(KeyNameTable);
    FillKeyNameTable();
    BindingModeList table;
    for (const ModeRow& m : modes) {
        BindingMode& mode =
            AppendMode(table, MakeWindowClasses(m.cls.c_str(), m.parentcls.c_str(), m.topcls.c_str()));
        for (const BindingRow& b : m.bindings)
            SetSequence(mode, ParseKeySpec(b.trigger.c_str()), ParseKeySequence(b.sequence.c_str()), b.replace);
    }
    KeyNameTable.swap(before);
    return table;
}

std::vector<std::string> BindingTableLines(const BindingModeList& table) {
    std::vector<std::string> lines;
    int number = 0;
    for (const BindingMode& mode : table) {
        lines.push_back("mode " + std::to_string(++number) + " cls=\"" + ShowBytes(mode.filters.cls) +
                        "\" parentcls=\"" + ShowBytes(mode.filters.parentcls) + "\" topcls=\"" +
                        ShowBytes(mode.filters.topcls) + "\"");
        for (const auto& command : mode.commands) {
            std::string line = "  " + KeyCodeText(command.first) + ":";
            // A command without keys ends at its colon, or reads "C-F: replace" when it only
            // swallows its trigger.
            if (!command.second.sequence.empty()) line += " " + KeySequenceText(command.second.sequence);
            if (command.second.replace) line += " replace";
            lines.push_back(line);
        }
    }
    return lines;
}

testing::AssertionResult SameBindingTable(const char*, const char*, const BindingModeList& table,
                                          const std::vector<ModeRow>& rows) {
    return SameLines("the binding tables", BindingTableLines(BuildBindingTable(rows)), BindingTableLines(table));
}
