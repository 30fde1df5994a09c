// The window procedure of kbhostw's windows (the tray window, the check window): each window
// belongs to an object, whose address goes in CreateWindowExA's last argument.
#pragma once

#include "platform/win32.h"

// Keeps the object in the window's user data at WM_NCCREATE and hands every message to its
// Handle(message, wParam, lParam) once the object holds the window (Holds(window) is true, from the
// return of CreateWindowExA until WM_DESTROY); before that, and for a window that no object holds,
// DefWindowProcA answers. Owner declares OwnerWindowProc<Owner> its friend.
template <class Owner>
LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Owner* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner == nullptr || !owner->Holds(window)) return DefWindowProcA(window, message, wParam, lParam);
    return owner->Handle(message, wParam, lParam);
}
