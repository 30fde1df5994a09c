// The check of the order of the modes: modes that an earlier mode hides in every window they
// accept, and modes that bind nothing.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/checked_mode.h"
#include "tools/check/findings.h"

#include <cstddef>
#include <vector>

// For each mode of table, the first earlier mode that accepts every window that it accepts (so
// that it is never used), or table.size() when there is none.
std::vector<size_t> HidingModes(const BindingModeList& table);

// Modes that an earlier mode hides in every window they accept (hiders from HidingModes), and
// modes that bind nothing. modes[i] is where table[i] came from.
void CheckModeOrder(const BindingModeList& table, const std::vector<size_t>& hiders,
                    const std::vector<CheckedMode>& modes, const LineMap& lines, Findings& findings);
