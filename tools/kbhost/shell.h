// kbhostw's dealings with the Windows shell outside its own windows: the binding file opened in
// the user's editor, its folder in Explorer, the readme in the user's text viewer, and the Run
// value that starts kbhostw with Windows.
#pragma once

#include "platform/win32.h"

#include <string>

// Opens path in the user's editor: the file's "edit" verb, else Notepad (which offers to create a
// file that is not there). False, with error quoting the system's message, when neither opens.
bool OpenInEditor(HWND owner, const char* path, std::string& error);

// Opens the folder that holds bindingPath in Explorer, with the file selected when it is there.
// False, with error quoting the system's message, when the folder is not there or Explorer does
// not start.
bool OpenFolder(HWND owner, const char* bindingPath, std::string& error);

// Opens readmePath (README.txt, the plain-text readme beside kbhostw.exe) in the user's text
// viewer: the file's "open" verb, else Notepad. False, with error naming the path, when the file is
// not there; with error quoting the system's message when neither opens it.
bool OpenHelp(HWND owner, const char* readmePath, std::string& error);

// Start with Windows is the value "keybind" under HKCU\Software\Microsoft\Windows\CurrentVersion\Run,
// holding the quoted full path of the program. On when the value names this very program (a value
// left by a copy in another folder counts as off, and turning it on replaces it).
bool StartsWithWindows(const char* programPath);

// Writes (on) or deletes (off) the value. False, with error, when the registry refuses.
bool SetStartWithWindows(bool on, const char* programPath, std::string& error);
