// The binding table's operations. The lookups run inside every key-down: they allocate nothing
// and change nothing.
#include "bindings/binding_table.h"

#include "platform/win32.h"

#include <utility>

BindingMode& AppendMode(BindingModeList& table, const WindowClasses& filters) {
    table.push_back(BindingMode{filters, CommandMap()});
    return table.back();
}

Binding& SetSequence(BindingMode& mode, KeyCode code, const KeySequence& sequence, bool replace) {
    Binding& binding = mode.commands[code];
    binding.sequence = sequence;
    binding.replace = replace;
    return binding;
}

Binding& SetSequence(BindingMode& mode, KeyCode code, KeySequence&& sequence, bool replace) {
    Binding& binding = mode.commands[code];
    binding.sequence = std::move(sequence);
    binding.replace = replace;
    return binding;
}

namespace {

// An empty filter accepts any name. Its length is 0 exactly when its first byte is the NUL, and
// that byte is all the length test needs to read: FindMode runs this for every mode on every
// key-down, and the comparison itself must stay lstrcmpA's.
bool FieldAccepts(const char* filter, const char* live) {
    return filter[0] == '\0' || lstrcmpA(filter, live) == 0;
}

}  // namespace

bool ModeAccepts(const BindingMode& mode, const WindowClasses& context) {
    return FieldAccepts(mode.filters.cls, context.cls) &&
           FieldAccepts(mode.filters.parentcls, context.parentcls) &&
           FieldAccepts(mode.filters.topcls, context.topcls);
}

const BindingMode* FindMode(const BindingModeList& table, const WindowClasses& context) {
    for (const BindingMode& mode : table)
        if (ModeAccepts(mode, context)) return &mode;
    return nullptr;
}

const Binding* FindBinding(const BindingMode& mode, KeyCode code) {
    CommandMap::const_iterator it = mode.commands.find(code);
    return it == mode.commands.end() ? nullptr : &it->second;
}
