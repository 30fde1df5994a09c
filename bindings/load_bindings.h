// Attach-time loading of the binding file "kbkey.xml" beside the module into BindingTable.
#pragma once

#include "platform/win32.h"

// Composes the path of "kbkey.xml" in the module's folder, writes it as the one debug line,
// fills KeyNameTable, and fills BindingTable: with the bindings a host has published for the file
// when there are any, else from the file itself.
void LoadBindings(HINSTANCE moduleInstance);
