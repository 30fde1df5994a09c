// How kbhostw reports, having no console: what it does goes, line by line in kbhost's words, to its
// standard output when it has one (a console or a file it was started with; a program started from
// Explorer has none, and the lines go nowhere); errors go to a message box that quotes the
// system's message, and to standard error.
#pragma once

#include "platform/win32.h"

#include <string>

// "kbhostw: LINE" on standard output, at once.
void TraySay(const std::string& line);

// An error: "kbhostw: error: ERROR" on standard error, and a message box over owner (null: none)
// saying context and then error ("Cannot find ..."). The box waits for the user.
void TrayErrorBox(HWND owner, const std::string& context, const std::string& error);

// A message box with text and an information icon; the box waits for the user.
void TrayInfoBox(const std::string& text);
