// Bindings that a host publishes for every process of the session, so that a saved binding file
// applies in programs that are running already, and only once the host has checked it. The host
// copies the file's bytes, as it checked them, into a named section of memory of their own, one per
// generation, and names the newest generation in a small section that lasts as long as any host or
// module holds it. A module opens both for reading only, and reads the bytes as it reads a file:
// its reader survives any bytes, so nothing a program does to them can make it fail.
//
// The names are the session's ("Local\"), and differ by the path of the binding file, so that
// modules of other folders, and of the other bitness, share exactly what belongs to their file:
//   Local\keybind.bindings.HHHHHHHH.current     the newest generation (PublishedCurrent)
//   Local\keybind.bindings.HHHHHHHH.N.TTTTTTTT  generation N: PublishedHeader and the file's bytes
// T is a random tag that the host draws for each generation, so that no program can take the
// name of a generation before the host makes it. Any program may create any of these names first,
// so a module reads only what a host that it trusts made (object_maker.h), and reads its binding
// file otherwise.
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

// The section that names the newest generation. The host changes generation and tag together:
// it makes writing odd first and even again after, and a reader that finds it odd, or changed
// while it read the two, reads them again.
struct PublishedCurrent {
    char magic[8];             // PublishedMagic
    volatile LONG generation;  // 0 until the first generation is published
    volatile LONG tag;         // the random part of the newest generation's name
    volatile LONG writing;     // odd while the host writes the two above
};

// A room for one section's name.
typedef char PublishedName[64];

// The name of the section that names the newest generation for the binding file at path.
void CurrentSectionName(const char* path, PublishedName& name);
// The name of generation's section, drawn with tag, for the binding file at path.
void GenerationSectionName(const char* path, DWORD generation, DWORD tag, PublishedName& name);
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
// one read. Opens and maps both sections for reading only, and takes them only from a host that
// this process trusts (TrustedMaker); copies a generation's bytes out before it reads them, so that
// what it checked is what it reads. Keeps their handles in hold, closing the ones held before when
// a newer generation is read. Allocates.
PublishedRead ReadPublishedBindings(const char* path, DWORD have, BindingModeList& table, DWORD& generation,
                                    PublishedHold& hold);

// Closes what hold holds.
void ReleasePublishedHold(PublishedHold& hold);
