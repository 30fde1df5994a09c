// Attach-time loading of the binding file.
#include "bindings/load_bindings.h"

#include "bindings/key_code.h"

void LoadBindings(HINSTANCE) {
    FillKeyNameTable();
}
