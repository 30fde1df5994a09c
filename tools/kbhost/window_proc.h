// The one window procedure of kbhostw's windows (the tray window, the check window): each window
// belongs to an object of a class derived from WindowOwner, which holds it and handles its
// messages.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"

class WindowOwner {
public:
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    // The procedure of the window's class. CreateWindowExA gets the owner as its last argument,
    // as static_cast<WindowOwner*>(this): the procedure keeps it in the window's user data at
    // WM_NCCREATE and hands every message to its Handle once the owner holds the window (from the
    // return of CreateWindowExA until WM_DESTROY); before that, DefWindowProcA answers.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        WindowOwner* owner = reinterpret_cast<WindowOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (owner == nullptr || owner->window_.get() != window) return DefWindowProcA(window, message, wParam, lParam);
        return owner->Handle(message, wParam, lParam);
    }

protected:
    WindowOwner() = default;
    // A window still there when its owner goes is destroyed without it: its messages then go to
    // DefWindowProcA, not to what is left of the owner.
    ~WindowOwner() {
        if (!window_.valid()) return;
        SetWindowLongPtrA(window_.get(), GWLP_USERDATA, 0);
        window_.Reset();
    }

    // What the owner does with a message of its window.
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    UniqueWindow window_;
};
