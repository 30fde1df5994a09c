// The DLL's own small runtime (runtime/*.cpp): entry point, static construction and clean-up,
// operator new and delete over the process heap, the C memory and string functions the compiler
// and the standard containers call, and stand-ins for the library's throw helpers. The module is
// built without exceptions and RTTI and links no C runtime, so that it imports from KERNEL32,
// USER32 and ADVAPI32 alone. The runtime sits under everything else of the module: it includes only
// platform/win32.h, and calls up into the DLL through DllMain alone.
#pragma once

#include "platform/win32.h"

// The DLL's own entry, which every DLL built on this runtime defines (the module's is in
// module/dll_main.cpp): the runtime's entry point calls it after the static constructors on attach,
// and first on detach. The static clean-up follows it at FreeLibrary (reserved null) only, never
// when the process ends (reserved not null).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Process exit codes of RuntimeFailFast, the ones Windows itself uses for these failures, so that a
// crash report reads as it would for any other program.
const DWORD RuntimeOutOfMemory = 0xC0000017u;  // STATUS_NO_MEMORY: a throwing operator new found none
const DWORD RuntimeBadRequest = 0xC0000417u;   // STATUS_INVALID_CRUNTIME_PARAMETER: a container was
                                               // asked for what it cannot do (out of range, too long)
const DWORD RuntimeAbort = 3;                  // abort()'s code: a pure virtual call or the like

// Ends this process at once with status as its exit code. No destructor, no handler and no other
// code of the process runs after it: the failed operation cannot have a result, and every way of
// carrying on would run over a half-updated container.
[[noreturn]] void RuntimeFailFast(DWORD status);
