// Bindings that a host publishes for every process of the session, so that a saved binding file
// applies in programs that are running already, and only once the host has checked it. The host
// copies the file's bytes, as it checked them, into a named section of memory of their own, one per
// generation, and names the newest generation in a small section that lasts as long as any host or
// module holds it. A module opens both for reading only, and reads the bytes as it reads a file:
// its reader survives any bytes, so nothing a program does to them can make it fail.
//
// The names are the session's ("Local\"), and differ by the path of the binding file, so that
// modules of other folders, and of the other bitness, share exactly what belongs to their file:
//   Local\keybind.bindings.HHHHHHHH.current   the newest generation (PublishedCurrent)
//   Local\keybind.bindings.HHHHHHHH.N          generation N: PublishedHeader and the file's bytes
#pragma once

#include "bindings/binding_table.h"
#include "platform/win32.h"

// The start of a generation's section; the file's bytes follow it.
struct PublishedHeader {
    char magic[8];  // PublishedMagic
    DWORD generation;
    DWORD size;  // the bytes of the binding file; may be 0 (there was none)
};
inline constexpr char PublishedMagic[8] = {'k', 'e', 'y', 'b', 'i', 'n', 'd', '1'};

// The section that names the newest generation.
struct PublishedCurrent {
    char magic[8];             // PublishedMagic
    volatile LONG generation;  // 0 until the first generation is published
};

// A room for one section's name.
typedef char PublishedName[64];

// The name of the section that names the newest generation for the binding file at path.
void CurrentSectionName(const char* path, PublishedName& name);
// The name of generation's section for the binding file at path.
void GenerationSectionName(const char* path, DWORD generation, PublishedName& name);
// The name of the event that the host sets after it has published for the binding file at path,
// so that the host beside it for programs of the other bitness tells its module too.
void PublishedEventName(const char* path, PublishedName& name);

// What reading the published bindings came to.
enum class PublishedRead {
    None,       // nothing is published for the file (no host), or what is there does not hold
    Unchanged,  // the newest generation is the one given
    Read,       // a newer generation, read into the table
};

// The handles of what a process reads: they keep the two sections there as long as the process
// lives, so that a process that starts after its host has gone still finds the last bindings.
struct PublishedHold {
    HANDLE current;
    HANDLE generation;
};

// Reads the newest bindings published for the binding file at path, unless it is generation
// `have`, into table (which it appends to; KeyNameTable must be filled). generation is set to the
// one read. Opens and maps both sections for reading only; keeps their handles in hold, closing
// the ones held before when a newer generation is read. Allocates.
PublishedRead ReadPublishedBindings(const char* path, DWORD have, BindingModeList& table, DWORD& generation,
                                    PublishedHold& hold);

// Closes what hold holds.
void ReleasePublishedHold(PublishedHold& hold);
