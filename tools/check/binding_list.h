// What the module will do with a binding file, in the notation the user writes: the modes in the
// order the module tries them, each with its filters, and under each the bindings its commands
// made, in file order, with a note on each one that can never fire. Shared by kbkey list and
// kbhostw's check window.
#pragma once

#include "tools/check/binding_check.h"

#include <string>
#include <vector>

// The lines of the list, with a check of the file:
//   mode N FILTERS [replaces] [  (never used: mode K accepts every window that this one accepts)]
//     TRIGGER  KEYS [  replaces] [  (never fires: WHY)]
// FILTERS are the filters that the mode sets, as cls="Edit" (a class name in the characters of
// the system's code page), or "any window"; "replaces" stands on the mode's line when each of its
// bindings replaces its trigger, else on the line of each binding that does. Triggers are padded
// to one column. A binding never fires when an earlier mode is used in all the windows of its
// mode, when its trigger has no key, or when a later command of its mode with the same trigger
// replaces it.
std::vector<std::string> BindingListLines(const BindingCheck& check);

// How much of the list can fire: the bindings that never-fires notes leave, and the modes that
// hold any of them.
struct BindingsInUse {
    int bindings = 0;
    int modes = 0;
};
BindingsInUse CountBindingsInUse(const BindingCheck& check);
