// The table that key-downs read and its hand-over (live_table.h).
#include "bindings/live_table.h"

#include "bindings/binding_walk.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <new>
#include <utility>

LONG SeenBindingsHint = 0;
DWORD TableGeneration = 0;
char LiveBindingPath[MAX_PATH] = {};
PublishedHold LiveHold = {nullptr, nullptr};
volatile LONG TableToBuild = 0;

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
// Set while a thread takes up bindings: one at a time, and the others do not wait.
volatile LONG TakingUp = 0;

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

// Reads the newest published bindings and hands them over when they are new. False when they are
// to be looked at again at the next key-down: the hand-over could not be made.
bool TakeUpNewest() {
    if (LiveBindingPath[0] == '\0') return true;
    BindingModeList read;
    DWORD generation = 0;
    if (ReadPublishedBindings(LiveBindingPath, TableGeneration, read, generation, LiveHold) != PublishedRead::Read)
        return true;
    BindingModeList* table = new (std::nothrow) BindingModeList(std::move(read));
    if (table == nullptr) return true;  // no room for a second table: the one in use stays
    if (!HandOverTable(table)) {
        delete table;
        return false;
    }
    TableGeneration = generation;
    return true;
}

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

// Fills BindingTable, which no key-down reads yet, and hands it over: from the bindings a host has
// published for the file when there are any, else from the file itself. The slot it goes to has
// held no table since NoteTableToBuild, so the hand-over cannot be refused.
void BuildFirstTable() {
    // While a host runs, it has published the file as it checked it: those bindings, rather than
    // whatever the file holds now, which may have been saved since with mistakes.
    DWORD generation = 0;
    if (ReadPublishedBindings(LiveBindingPath, 0, BindingTable, generation, LiveHold) != PublishedRead::Read) {
        if (XmlNode* root = LoadXmlFile(LiveBindingPath)) {
            ApplyBindingDocument(root, BindingTable);
            delete root;
        }
    }
    TableGeneration = generation;
    HandOverTable(&BindingTable);
    // Only now: a key-down that still finds the note comes here again, and finds it gone.
    InterlockedExchange(&TableToBuild, 0);
}

}  // namespace

void NoteTableToBuild() {
    // An attach starts in a fresh process; a test's or a benchmark's process may have had one
    // before, whose tables go first.
    ReleaseSlots();
    Slots[0].table = &NoTableYet;
    InterlockedExchange(&TableToBuild, 1);
}

void TakeUpPublishedBindings() {
    if (InterlockedCompareExchange(&TakingUp, 1, 0) != 0) return;
    const LONG hint = LoadInterlocked(SharedBindingsHint);
    if (LoadInterlocked(TableToBuild) != 0) {
        // Read after the hint, as a take-up reads: bindings published meanwhile are taken up at
        // the next key-down.
        BuildFirstTable();
        InterlockedExchange(&SeenBindingsHint, hint);
    } else if (LoadInterlocked(Slots[1 - ActiveSlot].readers) == 0 && TakeUpNewest()) {
        // While a key-down that began before the last hand-over still reads the table the next
        // one would replace, nothing is read: the bindings are looked at again at the next key-down.
        InterlockedExchange(&SeenBindingsHint, hint);
    }
    InterlockedExchange(&TakingUp, 0);
}

void ReleaseLiveTables() {
    ReleaseSlots();
    TakingUp = 0;
    TableToBuild = 0;
    InterlockedExchange(&SeenBindingsHint, LoadInterlocked(SharedBindingsHint));
    TableGeneration = 0;
    LiveBindingPath[0] = '\0';
    ReleasePublishedHold(LiveHold);
}
