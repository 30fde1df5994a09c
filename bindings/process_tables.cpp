// The two per-process tables, defined together so that KeyNameTable is constructed before
// BindingTable and destroyed after it.
#include "bindings/binding_table.h"
#include "bindings/key_notation.h"

KeyNameMap KeyNameTable;
BindingModeList BindingTable;
