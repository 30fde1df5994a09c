// The checks that look at the binding table as a whole: modes that an earlier mode hides, and
// bindings whose keys set off their own trigger again.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/findings.h"

#include <map>
#include <string>
#include <vector>

// Where a binding that takes effect was written: the trigger as written, its position, and its
// place among the mode's listed bindings.
struct CheckedBinding {
    std::string trigger;
    size_t offset;
    size_t listed;
};

// One mode of the table: where its element stands, which command wins for each trigger, and
// every command that bound a key, in file order.
struct CheckedMode {
    size_t offset;
    std::map<KeyCode, CheckedBinding> bindings;
    std::vector<ListedBinding> listed;
};

// For each mode of table, the first earlier mode that accepts every window that it accepts (so
// that it is never used), or table.size() when there is none.
std::vector<size_t> HidingModes(const BindingModeList& table);

// Modes that an earlier mode hides in every window they accept (hiders from HidingModes), and
// modes that bind nothing. modes[i] is where table[i] came from.
void CheckModeOrder(const BindingModeList& table, const std::vector<size_t>& hiders,
                    const std::vector<CheckedMode>& modes, const LineMap& lines, Findings& findings);

// Triggers whose keys press that trigger again, directly or through other bindings of the same
// mode. True when there is one.
bool CheckFeedback(const BindingModeList& table, const std::vector<CheckedMode>& modes,
                   const LineMap& lines, Findings& findings);
