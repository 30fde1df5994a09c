// What a kbhostw started while another host holds the session shows instead of an error: the user
// who double-clicks kbhostw.exe again most likely looks for the keybind that runs, so it is shown
// to them.
#pragma once

// When kbhostw runs in this session, its tray window is let take the foreground and is posted
// TrayShowMenu (host_model.h), which opens the icon's menu; where that window is not found,
// an information box says that the icon is in the notification area. When the session's host is
// the console kbhost, an information box says how to stop it. True once it has posted or shown;
// false, with nothing shown, when no host runs in this session (the one that held it has ended).
bool ShowRunningHost();
