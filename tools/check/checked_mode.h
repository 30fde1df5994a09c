// What the check keeps of each mode of the table as the walk builds it: where the mode and each of
// its bindings were written, and which command wins for each trigger.
#pragma once

#include "bindings/binding_table.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// One command that bound a key, as the module's walk bound it.
struct ListedBinding {
    KeyCode trigger;
    Binding binding;  // what this command bound: a later one of the same trigger replaces it
    int line;         // where its trigger is written (its tag, when it has none)
    int replacedAt;   // the line of the later command of its mode that replaces it; 0 when none does
};

// Where one mode of the table came from, and every command of it that bound a key.
struct ListedMode {
    int line;  // its tag
    int hiddenBy;  // the number (from 1) of the first earlier mode that accepts every window that this
                   // one accepts, so that this one is never used; 0 when there is none
    std::vector<ListedBinding> bindings;  // in file order
};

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
