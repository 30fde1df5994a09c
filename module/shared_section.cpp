// The one value every process that maps the module shares: the hook handle.
#include "hook/hook_proc.h"

#ifdef _WIN32
// ".shareda" holds this variable alone, as initialised data with the read, write and shared
// attributes, so that a store in the host is seen by the hook procedure in every process.
__attribute__((section(".shareda"), shared)) HHOOK SharedHookHandle = nullptr;
#else
HHOOK SharedHookHandle = nullptr;
#endif
