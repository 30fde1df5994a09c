// The table that key-downs read and its hand-over (live_table.h).
#include "bindings/live_table.h"

#include "bindings/binding_walk.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <new>
#include <utility>

BindingReload LiveReload;

namespace {

// The table in use from the attach until the first is built: it stays empty.
BindingModeList NoTableYet;

// Two slots: the active one's table is the one in use; the other's, when it has one, is the table
// it took over from, freed at the next hand-over once no key-down holds it.
struct TableSlot {
    BindingModeList* table;
    volatile LONG readers;
};
TableSlot Slots[2] = {{&BindingTable, 0}, {nullptr, 0}};
volatile LONG ActiveSlot = 0;

void FreeTable(BindingModeList* table) {
    if (table == &NoTableYet) return;
    if (table == &BindingTable)
        BindingModeList().swap(BindingTable);
    else
        delete table;
}

}  // namespace

TableReader::TableReader() {
    for (;;) {
        const LONG slot = LoadInterlocked(ActiveSlot);
        InterlockedIncrement(&Slots[slot].readers);
        // Still the active slot: its table stays until this reader lets go. Otherwise a hand-over
        // came between, and the count of a slot that may be freed is given back unread.
        if (slot == LoadInterlocked(ActiveSlot)) {
            slot_ = slot;
            return;
        }
        InterlockedDecrement(&Slots[slot].readers);
    }
}

TableReader::~TableReader() { InterlockedDecrement(&Slots[slot_].readers); }

const BindingModeList& TableReader::table() const { return *Slots[slot_].table; }

bool HandOverTable(BindingModeList* table) {
    const LONG next = 1 - ActiveSlot;
    if (LoadInterlocked(Slots[next].readers) != 0) return false;
    if (Slots[next].table != nullptr) FreeTable(Slots[next].table);
    Slots[next].table = table;
    InterlockedExchange(&ActiveSlot, next);
    return true;
}

namespace {

// Frees the tables handed over and makes BindingTable the table in use again.
void ReleaseSlots() {
    for (TableSlot& slot : Slots) {
        // The static tables stay: they are destroyed after the detach, with the module's other
        // statics.
        if (slot.table != nullptr && slot.table != &BindingTable && slot.table != &NoTableYet) delete slot.table;
        slot.table = nullptr;
        slot.readers = 0;
    }
    Slots[0].table = &BindingTable;
    ActiveSlot = 0;
}

// Reads the newest published bindings for path, newer than generation, and hands them over when
// they are new, with generation then theirs. False when they are to be looked at again at the
// next key-down: the hand-over could not be made.
bool TakeUpNewest(const char* path, DWORD& generation, PublishedHold& hold) {
    if (path[0] == '\0') return true;
    BindingModeList read;
    DWORD newest = 0;
    if (ReadPublishedBindings(path, generation, read, newest, hold) != PublishedRead::Read) return true;
    BindingModeList* table = new (std::nothrow) BindingModeList(std::move(read));
    if (table == nullptr) return true;  // no room for a second table: the one in use stays
    if (!HandOverTable(table)) {
        delete table;
        return false;
    }
    generation = newest;
    return true;
}

// Fills BindingTable, which no key-down reads yet, and hands it over: from the bindings a host has
// published for the file at path when there are any (generation theirs), else from the file
// itself (generation 0). The slot it goes to has held no table since NoteTableToBuild, so the
// hand-over cannot be refused.
void BuildFirstTable(const char* path, DWORD& generation, PublishedHold& hold) {
    // While a host runs, it has published the file as it checked it: those bindings, rather than
    // whatever the file holds now, which may have been saved since with mistakes.
    generation = 0;
    if (ReadPublishedBindings(path, 0, BindingTable, generation, hold) != PublishedRead::Read) {
        if (XmlNode* root = LoadXmlFile(path)) {
            ApplyBindingDocument(root, BindingTable);
            delete root;
        }
    }
    HandOverTable(&BindingTable);
}

}  // namespace

void BindingReload::NoteTableToBuild(const char* bindingPath) {
    lstrcpynA(path_, bindingPath, MAX_PATH);
    // An attach starts in a fresh process; a test's or a benchmark's process may have had one
    // before, whose tables go first.
    ReleaseSlots();
    Slots[0].table = &NoTableYet;
    InterlockedExchange(&toBuild_, 1);
}

void BindingReload::TakeUp() {
    if (InterlockedCompareExchange(&takingUp_, 1, 0) != 0) return;
    const LONG hint = LoadInterlocked(SharedBindingsHint);
    if (LoadInterlocked(toBuild_) != 0) {
        // Read after the hint, as a take-up reads: bindings published meanwhile are taken up at
        // the next key-down.
        BuildFirstTable(path_, generation_, hold_);
        // Only now: a key-down that still finds the note comes here again, and finds it gone.
        InterlockedExchange(&toBuild_, 0);
        InterlockedExchange(&seenHint_, hint);
    } else if (LoadInterlocked(Slots[1 - ActiveSlot].readers) == 0 && TakeUpNewest(path_, generation_, hold_)) {
        // While a key-down that began before the last hand-over still reads the table the next
        // one would replace, nothing is read: the bindings are looked at again at the next key-down.
        InterlockedExchange(&seenHint_, hint);
    }
    InterlockedExchange(&takingUp_, 0);
}

void BindingReload::Release() {
    InterlockedExchange(&takingUp_, 0);
    InterlockedExchange(&toBuild_, 0);
    InterlockedExchange(&seenHint_, LoadInterlocked(SharedBindingsHint));
    generation_ = 0;
    path_[0] = '\0';
    ReleasePublishedHold(hold_);
}

void ReleaseLiveTables() {
    ReleaseSlots();
    LiveReload.Release();
}
