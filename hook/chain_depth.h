// What the module writes in the extra information of the keys it sends: its mark, a key's chain
// depth, and the overflow mark. Keys that a binding sends come back through the hook like typed
// ones and may set off bindings in their turn, but only for ChainLimit rounds: a chain of a few
// bindings works, and a binding that feeds back into itself stops after a few rounds instead of
// typing without end. A key's depth travels with it: 0 for a key that the user typed (or another
// program sent), and for every key a binding sends, the depth of the key that fired it plus one.
#pragma once

#include "platform/win32.h"

// Bindings fire for keys of depth 0, 1 and 2.
const int ChainLimit = 3;

// The module's mark: "KB" in the upper half of the low 32 bits, the depth in the low byte, every
// other bit clear.
const ULONG_PTR ChainMark = 0x4B420000u;

inline ULONG_PTR ChainExtra(int depth) { return ChainMark | static_cast<ULONG_PTR>(depth & 0xFF); }

// The depth of a key whose input carried extra; 0 for any extra information that is not the mark.
inline int ChainDepthOf(ULONG_PTR extra) {
    return (extra & ~static_cast<ULONG_PTR>(0xFF)) == ChainMark ? static_cast<int>(extra & 0xFF) : 0;
}

// The mark that ends the keys left queued when the room for typed-ahead keys filled: the module's
// mark with the depth byte all ones, which no binding's key carries (their depths stay below 4).
const ULONG_PTR OverflowExtra = ChainMark | 0xFF;
