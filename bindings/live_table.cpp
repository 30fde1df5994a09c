// The table that key-downs read and its hand-over (live_table.h).
#include "bindings/live_table.h"

#include <new>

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

void TakeUpPublishedBindings() {
    if (InterlockedCompareExchange(&TakingUp, 1, 0) != 0) return;
    const LONG hint = SharedBindingsHint;
    BindingModeList* table = LiveBindingPath[0] != '\0' ? new (std::nothrow) BindingModeList() : nullptr;
    DWORD generation = 0;
    switch (table ? ReadPublishedBindings(LiveBindingPath, TableGeneration, *table, generation, LiveHold)
                  : PublishedRead::None) {
    case PublishedRead::Read:
        if (!HandOverTable(table)) break;  // looked at again at the next key-down
        table = nullptr;
        TableGeneration = generation;
        SeenBindingsHint = hint;
        break;
    case PublishedRead::Unchanged:
    case PublishedRead::None:
        SeenBindingsHint = hint;
        break;
    }
    delete table;
    InterlockedExchange(&TakingUp, 0);
}

void ReleaseLiveTables() {
    for (TableSlot& slot : Slots) {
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
