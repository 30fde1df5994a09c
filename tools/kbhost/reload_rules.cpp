// When a saved binding file is checked (reload_rules.h).
#include "tools/kbhost/reload_rules.h"

// Works only on the file states and millisecond times handed in: each change restarts the wait,
// and a file that stays the same is reported once.
SettleState StartSettle(const WatchedFile& file) { return SettleState{file, false, 0}; }

bool FileSettled(SettleState& state, const WatchedFile& file, uint32_t now) {
    if (file != state.last) {
        state.last = file;
        state.pending = true;
        state.since = now;
    }
    if (!state.pending || SettleWait(state, now) != 0) return false;
    state.pending = false;
    return true;
}

uint32_t SettleWait(const SettleState& state, uint32_t now) {
    if (!state.pending) return NoSettleWait;
    const uint32_t settle = state.last.exists && state.last.size > 0 ? SettleMs : GoneSettleMs;
    const uint32_t passed = now - state.since;
    return passed >= settle ? 0 : settle - passed;
}
