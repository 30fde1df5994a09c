// What kbhostw's windows offer other programs: the class names to find them by, and the commands
// of its menu (TrayCommand, host_model.h). Another program may post a command to the tray window as
// WM_COMMAND (the id in the low word of wParam, lParam 0) with the same effect as a click on the
// menu item; the end-to-end tests drive kbhostw that way.
#pragma once

#include "tools/kbhost/host_model.h"

// The hidden top-level window that owns the notification-area icon, and the check window.
#define KBHOSTW_TRAY_CLASS "keybind.kbhostw"
#define KBHOSTW_CHECK_CLASS "keybind.check"

// The icon's notifications reach the tray window as this message: lParam is the mouse message
// (WM_RBUTTONUP, ...) or NIN_BALLOONUSERCLICK; wParam is KBHOSTW_ICON_ID.
#define KBHOSTW_CALLBACK_MESSAGE (WM_APP + 1)
#define KBHOSTW_ICON_ID 1

// The check window's buttons.
enum CheckWindowControl {
    CheckOpenFile = 201,  // Open kbkey.xml
    CheckAgain = 202,     // Check again
    // Close is IDCANCEL, so that Escape closes the window too.
};
