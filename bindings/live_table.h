// The binding table that key-downs read, and its hand-over to a newer one when a host publishes
// bindings (published_bindings.h). Key-downs take no lock: each holds the table it reads with an
// interlocked count of its slot, and a table is freed only when it is two hand-overs old and no
// key-down holds it any more; a hand-over that would have to free a table still held waits for
// a later key-down.
#pragma once

#include "bindings/binding_table.h"
#include "bindings/published_bindings.h"
#include "platform/win32.h"

// Bumped by the host, through Keybind_NotifyBindings, after it has published bindings: a hint
// that something may be new, in the section every process of the module shares. What is new, and
// whether it is to be believed, comes from the published sections alone, which the host writes and
// the modules only read.
extern volatile LONG SharedBindingsHint;

// Per process: the hint as this process last looked at the published bindings, the generation
// of the bindings in use (0: read from the file), the path of the binding file (empty: none), and
// the sections held.
extern LONG SeenBindingsHint;
extern DWORD TableGeneration;
extern char LiveBindingPath[MAX_PATH];
extern PublishedHold LiveHold;

// Holds the table in use for as long as the reader lives.
class TableReader {
public:
    TableReader();
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;
    const BindingModeList& table() const;

private:
    LONG slot_;
};

// Whether the host may have published bindings since this process last looked: two loads.
inline bool BindingsMayHaveChanged() { return SharedBindingsHint != SeenBindingsHint; }

// Looks at the published bindings and, when they are newer than those in use, builds their table
// and hands it over. The one call on the key-down path that allocates; it waits for nothing (a
// thread that finds another at it goes on with the table in use).
void TakeUpPublishedBindings();

// Hands table (allocated with new) over to the key-downs. False, with table left to the caller,
// when the table before the one in use is still held by a key-down.
bool HandOverTable(BindingModeList* table);

// At detach, and for a fresh process in the tests: frees the tables handed over, closes the
// sections held and starts again from BindingTable.
void ReleaseLiveTables();
