// The key of the keyboard that a generic Shift, Ctrl or Alt code stands for. Messages carry the
// generic codes; input is sent, and key state kept, by the side that was pressed, which the scan
// code (Shift) or the extended flag (Ctrl, Alt) tells, as Windows tells them apart. Other codes
// stand for themselves. Shared by the module's typing-ahead and the simulated input stream.
#pragma once

#include "platform/win32.h"

inline BYTE SidedKey(BYTE vk, BYTE scan, bool extended) {
    switch (vk) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    }
    return vk;
}
