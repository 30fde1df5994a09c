// The check of the order of the modes: modes that an earlier mode hides in every window they
// accept, and modes that bind nothing. And a mode's filters by name, as the check compares them and
// the list shows them.
#pragma once

#include "bindings/binding_names.h"
#include "bindings/binding_table.h"
#include "tools/check/checked_mode.h"
#include "tools/check/findings.h"

#include <cstddef>
#include <vector>

// A mode's three filters, fields 0 to 2 in the file format's order: the attribute that sets each,
// and the mode's value of it (empty where the mode does not set it).
const int ModeFilterCount = 3;
inline constexpr const char* ModeFilterNames[ModeFilterCount] = {ClsAttribute, ParentclsAttribute, TopclsAttribute};
inline const char* ModeFilter(const BindingMode& mode, int field) {
    return field == 0 ? mode.filters.cls : field == 1 ? mode.filters.parentcls : mode.filters.topcls;
}

// For each mode of table, the first earlier mode that accepts every window that it accepts (so
// that it is never used), or table.size() when there is none.
std::vector<size_t> HidingModes(const BindingModeList& table);

// Modes that an earlier mode hides in every window they accept (hiders from HidingModes), and
// modes that bind nothing. modes[i] is where table[i] came from.
void CheckModeOrder(const BindingModeList& table, const std::vector<size_t>& hiders,
                    const std::vector<CheckedMode>& modes, const LineMap& lines, Findings& findings);
