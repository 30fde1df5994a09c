// Tables of modes and bindings written as rows in the key notation, for the tests of everything
// that builds, reads or prints a binding table:
//
//     {{"Edit", "", "", {{"C-f", "RIGHT"}, {"C-k", "S-END DELETE", true}}}}
//
// is one mode for Edit controls that binds Ctrl+F to RIGHT and Ctrl+K, replacing its trigger, to
// Shift+END, DELETE. Triggers and sequences are read by the module's own ParseKeySpec and
// ParseKeySequence, so a row means exactly what the same text means in a binding file: a token
// that names no key (such as NOKEY) stands for code 0, and "C-" for Ctrl alone.
#pragma once

#include "bindings/binding_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct BindingRow {
    std::string trigger;   // one key text
    std::string sequence;  // a command text: key texts separated by spaces
    bool replace = false;  // the sequence takes the place of the trigger's key-down
};

// A mode's three filters (cut to 255 bytes as the loader cuts them) and its bindings, bound in
// order: a later row with the same trigger replaces an earlier one.
struct ModeRow {
    std::string cls;
    std::string parentcls;
    std::string topcls;
    std::vector<BindingRow> bindings;
};

// The table that the rows describe. KeyNameTable is filled for the parsing and left as it was.
BindingModeList BuildBindingTable(const std::vector<ModeRow>& modes);

// One line per mode (mode N cls="..." parentcls="..." topcls="...") and one per binding, in
// trigger order ("  C-F: RIGHT", "  C-K: S-END DELETE replace"), bytes below 0x20 and from 0x7F up
// as \xHH.
std::vector<std::string> BindingTableLines(const BindingModeList& table);

// Success when table is the one the rows describe; otherwise both, line by line, side by side.
testing::AssertionResult SameBindingTable(const char* tableExpression, const char* rowsExpression,
                                          const BindingModeList& table, const std::vector<ModeRow>& rows);
#define EXPECT_BINDING_TABLE(table, rows) EXPECT_PRED_FORMAT2(SameBindingTable, table, rows)
