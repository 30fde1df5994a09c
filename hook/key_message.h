// What a key message's lParam says about its key: the scan code (bits 16-23), the extended flag
// (bit 24), whether the key was down before (bit 30) and whether it is being released (bit 31).
#pragma once

#include "platform/win32.h"

inline BYTE ScanCodeOf(LPARAM lParam) { return static_cast<BYTE>(static_cast<DWORD>(lParam) >> 16); }

inline bool IsExtended(LPARAM lParam) { return (static_cast<DWORD>(lParam) & 0x01000000u) != 0; }

// An auto-repeat: the key was down before this message.
inline bool IsRepeat(LPARAM lParam) { return (static_cast<DWORD>(lParam) & 0x40000000u) != 0; }

inline bool IsKeyUp(LPARAM lParam) { return (static_cast<DWORD>(lParam) & 0x80000000u) != 0; }
