// The per-process binding table: modes, each a window-class filter with a map from trigger
// KeyCode to KeySequence, and the lookups that the hook procedure makes on every key-down.
#pragma once

#include "bindings/key_code.h"

#include <map>
#include <vector>

// Three window-class names: a mode's filter (empty accepts any window), or the live context of a
// key-down. Each field holds at most 255 bytes and a NUL.
struct WindowClasses {
    char cls[256];        // the window with the keyboard focus
    char parentcls[256];  // that window's parent
    char topcls[256];     // the foreground window
};

// What one trigger of a mode is bound to: the keys typed when it is pressed, and whether they
// replace the trigger's own key-down (which the program then never sees) or come in addition to it.
struct Binding {
    KeySequence sequence;
    bool replace;
    bool operator==(const Binding& o) const { return sequence == o.sequence && replace == o.replace; }
};

// Trigger code to its binding, within one mode.
typedef std::map<KeyCode, Binding> CommandMap;

// One mode: its filters, copied in when the mode is appended, and its commands.
struct BindingMode {
    WindowClasses filters;
    CommandMap commands;
};

// The modes of a binding file in file order; the table owns them by value.
typedef std::vector<BindingMode> BindingModeList;

// This process's table, filled at its first key-down (live_table.h) and read-only afterwards.
extern BindingModeList BindingTable;

// Appends a mode with a copy of filters and no commands; the reference is valid until the next append.
BindingMode& AppendMode(BindingModeList& table, const WindowClasses& filters);

// Binds code to a copy of sequence in mode, replacing an earlier binding of the same code; with
// replace, the sequence takes the place of the trigger's key-down. Returns the binding.
Binding& SetSequence(BindingMode& mode, KeyCode code, const KeySequence& sequence, bool replace = false);
// The same for a sequence that the caller gives up: it is moved in rather than copied.
Binding& SetSequence(BindingMode& mode, KeyCode code, KeySequence&& sequence, bool replace = false);

// True when every non-empty filter of mode equals the context's field (lstrcmpA gives 0).
bool ModeAccepts(const BindingMode& mode, const WindowClasses& context);

// The first mode of table that accepts context, or null.
const BindingMode* FindMode(const BindingModeList& table, const WindowClasses& context);

// The binding of code in mode, or null.
const Binding* FindBinding(const BindingMode& mode, KeyCode code);
