// The table that key-downs read and its hand-over (live_table.h).
#include "bindings/live_table.h"

#include <new>
#include <utility>

LONG SeenBindingsHint = 0;
DWORD TableGeneration = 0;
char LiveBindingPath[MAX_PATH] = {};
PublishedHold LiveHold = {nullptr, nullptr};

namespace {

// Two slots: the active one's table is the one in use; the other's, when it has one, is the table
// it took over from, freed at the next hand-over once no key-down holds it.
struct TableSlot {
    BindingModeList* table;
    volatile LONG readers;
};
TableSlot Slots[2] = {{&BindingTable, 0}, {nullptr, 0}};
volatile LONG ActiveSlot = 0;
// Set while a thread takes up published bindings: one at a time, and the others do not wait.
volatile LONG TakingUp = 0;

void FreeTable(BindingModeList* table) {
    if (table == &BindingTable)
        BindingModeList().swap(BindingTable);
    else
        delete table;
}

}  // namespace

TableReader::TableReader() {
    for (;;) {
        const LONG slot = ActiveSlot;
        InterlockedIncrement(&Slots[slot].readers);
        // Still the active slot: its table stays until this reader lets go. Otherwise a hand-over
        // came between, and the count of a slot that may be freed is given back unread.
        if (slot == ActiveSlot) {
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
    if (Slots[next].readers != 0) return false;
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

}  // namespace

void TakeUpPublishedBindings() {
    if (InterlockedCompareExchange(&TakingUp, 1, 0) != 0) return;
    const LONG hint = SharedBindingsHint;
    // While a key-down that began before the last hand-over still reads the table the next one
    // would replace, nothing is read: the bindings are looked at again at the next key-down.
    if (Slots[1 - ActiveSlot].readers == 0 && TakeUpNewest()) SeenBindingsHint = hint;
    InterlockedExchange(&TakingUp, 0);
}

void ReleaseLiveTables() {
    for (TableSlot& slot : Slots) {
        // The static table stays: it is destroyed after the detach, with the module's other statics.
        if (slot.table != nullptr && slot.table != &BindingTable) delete slot.table;
        slot.table = nullptr;
        slot.readers = 0;
    }
    Slots[0].table = &BindingTable;
    ActiveSlot = 0;
    TakingUp = 0;
    SeenBindingsHint = SharedBindingsHint;
    TableGeneration = 0;
    LiveBindingPath[0] = '\0';
    ReleasePublishedHold(LiveHold);
}
