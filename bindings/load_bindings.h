// Loading the binding file "kbkey.xml" beside the module, in two halves: what the attach does under
// the loader lock, here, and the building of BindingTable, which calls USER32 (VkKeyScanA, for
// every one-character key) and so waits for the first key-down of the process (live_table.h).
#pragma once

#include "platform/win32.h"

// The attach's half, for DllMain: composes the path of "kbkey.xml" in the module's folder, writes
// it as the one debug line, fills KeyNameTable, and notes the path with the table still to be
// built (BindingReload, live_table.h). Calls KERNEL32 alone. A module path that does not fit
// leaves nothing to build, and no file is read then.
void AttachBindings(HINSTANCE moduleInstance);

// Both halves at once, as a process has them after its first key-down: AttachBindings, then the
// building of BindingTable through the same take-up as the key-down's. For the tests, fuzzers and
// benchmarks that want the table at hand; the module itself never calls it.
void LoadBindings(HINSTANCE moduleInstance);
