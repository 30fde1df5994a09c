// The check of bindings whose keys set off their own trigger again, directly or through other
// bindings of the same mode: the module would repeat them without end.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/checked_mode.h"
#include "tools/check/findings.h"

#include <vector>

// Triggers whose keys press that trigger again, directly or through other bindings of the same
// mode. True when there is one.
bool CheckFeedback(const BindingModeList& table, const std::vector<CheckedMode>& modes,
                   const LineMap& lines, Findings& findings);
