// What kbhostw's windows offer other programs: the class names to find them by, and the commands
// of its menu. Another program may post a command to the tray window as WM_COMMAND (the id in the
// low word of wParam, lParam 0) with the same effect as a click on the menu item; the end-to-end
// tests drive kbhostw that way.
#pragma once

// The hidden top-level window that owns the notification-area icon, and the check window.
#define KBHOSTW_TRAY_CLASS "keybind.kbhostw"
#define KBHOSTW_CHECK_CLASS "keybind.check"

// The icon's notifications reach the tray window as this message: lParam is the mouse message
// (WM_RBUTTONUP, ...) or NIN_BALLOONUSERCLICK; wParam is TrayIconId.
#define KBHOSTW_CALLBACK_MESSAGE (WM_APP + 1)
#define KBHOSTW_ICON_ID 1

// The menu's commands. Pause and Resume are two commands, of which the menu shows the one that
// applies; each does nothing where it does not apply. Start with Windows turns the Run value on
// when it is off and off when it is on.
enum TrayCommand {
    TrayOpenFile = 101,          // the binding file's path: opens it in the user's editor
    TrayCheck = 102,             // Check bindings...
    TrayPause = 103,             // Pause
    TrayResume = 104,            // Resume
    TrayRestart = 105,           // Restart bindings
    TrayStartWithWindows = 106,  // Start with Windows
    TrayExit = 107,              // Exit
};

// The check window's buttons.
enum CheckWindowControl {
    CheckOpenFile = 201,  // Open kbkey.xml
    CheckAgain = 202,     // Check again
    // Close is IDCANCEL, so that Escape closes the window too.
};
