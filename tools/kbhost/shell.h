// kbhostw's dealings with the Windows shell outside its own windows: the binding file opened in
// the user's editor, and the Run value that starts kbhostw with Windows.
#pragma once

#include "platform/win32.h"

#include <string>

// Opens path in the user's editor: the file's "edit" verb, else Notepad (which offers to create a
// file that is not there). False, with error quoting the system's message, when neither opens.
bool OpenInEditor(HWND owner, const char* path, std::string& error);

// Start with Windows is the value "keybind" under HKCU\Software\Microsoft\Windows\CurrentVersion\Run,
// holding the quoted full path of the program. On when the value names this very program (a value
// left by a copy in another folder counts as off, and turning it on replaces it).
bool StartsWithWindows(const char* programPath);

// Writes (on) or deletes (off) the value. False, with error, when the registry refuses.
bool SetStartWithWindows(bool on, const char* programPath, std::string& error);
