// What a process sees of the module's shared section: the hook handle at the start of the
// ".shareda" section of its own mapping of the module, read through the image's section table.
// The end-to-end tests compare what the host and each program see, which shows that a store made
// in the host reaches every process.
#pragma once

#include <windows.h>

#include <cstring>

// The module the hook maps into programs of this program's bitness.
inline const char* HookModuleName() { return sizeof(void*) == 8 ? "keybind64.dll" : "keybind.dll"; }

// The hook handle that module's ".shareda" holds in this process; false when the module is not
// loaded here or has no such section.
inline bool ReadSharedHookHandle(HMODULE module, ULONG_PTR& value) {
    if (module == nullptr) return false;
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, ".shareda", 8) == 0) {
            std::memcpy(&value, base + section->VirtualAddress, sizeof value);
            return true;
        }
    }
    return false;
}
