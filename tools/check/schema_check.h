// The check of what the module's walk (binding_walk.h) reads of a document and what it passes
// over, as the walk itself tells its watch.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/findings.h"
#include "tools/check/markup_check.h"
#include "tools/check/checked_mode.h"

#include <vector>

// Runs the walk over document into table, reporting what will not do what it seems to say, and
// returns where each mode of the table and each of its bindings came from.
std::vector<CheckedMode> CheckSchema(const DocumentSource& document, BindingModeList& table, const LineMap& lines,
                                     Findings& findings);
