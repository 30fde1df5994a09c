// The rule by which a host sees that a saved binding file has settled and is to be checked.
// Portable, so that it is tested natively; the hosts' watch (binding_watch.h) applies it, and the
// host model (host_model.h) decides what is done with the file.
#pragma once

#include <cstdint>

// What the host can see of the binding file without reading it.
struct WatchedFile {
    bool exists;
    uint64_t size;
    uint64_t written;  // its last write time
    bool operator==(const WatchedFile& o) const {
        return exists == o.exists && (!exists || (size == o.size && written == o.written));
    }
    bool operator!=(const WatchedFile& o) const { return !(*this == o); }
};

// How long the file must stay the same before it is checked: editors save in steps (write a
// temporary file, rename the old one away, rename the new one into place; or write in place in
// parts), and a file checked between two of them would be half written or missing.
const uint32_t SettleMs = 300;
// How long a file that has gone, or is empty, stays unreported: a save that deletes the file and
// then creates it anew leaves no file for a moment, and an editor that writes a new file may
// create it empty first and write its text a moment later.
const uint32_t GoneSettleMs = 2000;
// What SettleWait says when nothing is pending.
const uint32_t NoSettleWait = 0xFFFFFFFFu;

// The watch of one file: what it looked like when last seen, and since when (ms), when it has
// changed since it was last checked.
struct SettleState {
    WatchedFile last;
    bool pending;
    uint32_t since;
};

// The file as the host checked it at start.
SettleState StartSettle(const WatchedFile& file);

// The file as it is at now (after the folder changed, or when the wait ran out). True when it
// has settled since it changed: it is to be checked now.
bool FileSettled(SettleState& state, const WatchedFile& file, uint32_t now);

// How long from now the host may wait before FileSettled is due again; NoSettleWait when nothing
// is pending.
uint32_t SettleWait(const SettleState& state, uint32_t now);
