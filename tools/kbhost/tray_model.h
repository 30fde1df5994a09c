// The rules of kbhostw's icon that need no Windows: what its tooltip says in each state, and how a
// text is fitted into the shell's fixed-size fields. Portable, so that they are tested natively and
// a test program can ask them what kbhostw shows.
#pragma once

#include <cstddef>
#include <string>

// What kbhostw is doing: remapping (its hook installed), paused by the user, or refused (the
// binding file feeds back, so the hook was not installed).
enum class TrayState { Remapping, Paused, Refused };

// The bytes that the icon's tooltip may hold: the shell's field takes 128 with the NUL.
const size_t TrayTipRoom = 127;

// The tooltip in state. While remapping it names the binding file: "keybind: remapping (PATH)",
// the path shortened at its start to fit (FitPathEnd), so that the file's name always shows.
std::string TrayTip(TrayState state, const std::string& bindingPath);

// path cut at its start to at most room bytes, at a character's boundary (double-byte characters
// of the ANSI code page stay whole); "..." begins a path that was cut, so that its end, which
// names the file, stays.
std::string FitPathEnd(const std::string& path, size_t room);

// text cut to at most limit - 1 bytes, at a character's boundary, so that it fits in a field of
// limit bytes with its NUL; "..." ends a text that was cut.
std::string FitText(const std::string& text, size_t limit);
