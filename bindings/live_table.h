// The binding table that key-downs read, and its hand-over to a newer one: to the first table,
// which the first key-down after the attach builds (the attach may not: building calls USER32,
// which DllMain must not), and to a newer one when a host publishes bindings
// (published_bindings.h). Key-downs take no lock: each holds the table it reads with an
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

// This process's taking up of bindings, the one owner of what it remembers between key-downs:
// the hint as it last looked at the published bindings, the generation of the bindings in use
// (0: read from the file), the path of the binding file (empty: none), the sections held, and 1
// from an attach that noted the path until the first table is built from it. Only its own
// functions change it; the key-downs call them through BindingsMayHaveChanged and
// TakeUpPublishedBindings, the detach through ReleaseLiveTables.
class BindingReload {
public:
    bool MayHaveChanged() const;
    // The generation of the bindings in use: 0 when they were read from the file.
    DWORD generation() const { return generation_; }
    // At attach, with the path of the binding file: the first key-down is to build the table from
    // it. Until then the table in use is an empty one (not BindingTable, which the building
    // fills), so that a key-down on another thread meanwhile finds no binding and passes its key on.
    void NoteTableToBuild(const char* bindingPath);
    void TakeUp();
    // Forgets the path, the generation and any table to build, and closes the sections held.
    void Release();
    // The sections held, handed to the caller and held no more, so that Release leaves them open:
    // for a test that plays a process going on with them beside one that starts.
    PublishedHold GiveUpHold() {
        const PublishedHold held = hold_;
        hold_ = PublishedHold{nullptr, nullptr};
        return held;
    }

private:
    // All zero at the start, as the one static BindingReload's members are before any code runs:
    // there is no constructor, and the object takes no room in the module's file. Where threads
    // meet, every member is read and written with interlocked calls.
    LONG seenHint_;
    DWORD generation_;
    char path_[MAX_PATH];
    PublishedHold hold_;
    LONG toBuild_;
    // Set while a thread takes up bindings: one at a time, and the others do not wait.
    LONG takingUp_;
};

// The process's one BindingReload.
extern BindingReload LiveReload;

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

// A load of a value that other threads change with interlocked calls: whole, and ordered before
// whatever the load lets the caller read (a table that a hand-over published by its change).
inline LONG LoadInterlocked(const volatile LONG& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }

// Whether the table in use may not be the one to use: the first is still to be built, or the host
// may have published bindings since this process last looked. Three loads.
inline bool BindingReload::MayHaveChanged() const {
    return LoadInterlocked(toBuild_) != 0 || LoadInterlocked(SharedBindingsHint) != LoadInterlocked(seenHint_);
}
inline bool BindingsMayHaveChanged() { return LiveReload.MayHaveChanged(); }

// The first time after LiveReload.NoteTableToBuild, builds BindingTable from the bindings a host
// published for the noted path or else from the file itself (KeyNameTable must be filled), and
// hands it over; afterwards, looks at the published bindings and, when they are newer than those in use,
// builds their table and hands it over. The one call on the key-down path that allocates; it
// waits for nothing (a thread that finds another at it goes on with the table in use, empty while
// the first is being built).
inline void TakeUpPublishedBindings() { LiveReload.TakeUp(); }

// Hands table (allocated with new) over to the key-downs. False, with table left to the caller,
// when the table before the one in use is still held by a key-down.
bool HandOverTable(BindingModeList* table);

// At a detach by FreeLibrary, and for a fresh process in the tests: frees the tables handed over,
// closes the sections held and starts again from BindingTable, with no table to build.
void ReleaseLiveTables();
