// The values every process that maps the module shares: the hook handle, the hint that the host
// bumps after it has published bindings, and the count of the hook's calls that reached the host
// for programs of the module's own bitness.
#include "bindings/live_table.h"
#include "hook/hook_proc.h"

#ifdef _WIN32
// ".shareda" holds these variables alone, in this order (the build keeps it), as initialised data
// with the read, write and shared attributes, so that a store in the host is seen by the hook
// procedure in every process.
__attribute__((section(".shareda"), shared)) HHOOK SharedHookHandle = nullptr;
__attribute__((section(".shareda"), shared)) volatile LONG SharedBindingsHint = 0;
__attribute__((section(".shareda"), shared)) volatile LONG SharedSkippedCalls = 0;
#else
HHOOK SharedHookHandle = nullptr;
volatile LONG SharedBindingsHint = 0;
volatile LONG SharedSkippedCalls = 0;
#endif
