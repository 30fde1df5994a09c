// Texts fitted into the shell's fixed fields and made into sentences for message boxes. Portable
// (the ANSI code page's character steps come through platform/), so that they are tested natively.
#pragma once

#include <cstddef>
#include <string>

// path cut at its start to at most room bytes, at a character's boundary (double-byte characters
// of the ANSI code page stay whole); "..." begins a path that was cut, so that its end, which
// names the file, stays.
std::string FitPathEnd(const std::string& path, size_t room);

// text cut to at most limit - 1 bytes, at a character's boundary, so that it fits in a field of
// limit bytes with its NUL; "..." ends a text that was cut.
std::string FitText(const std::string& text, size_t limit);

// A line as kbhost prints it ("cannot find ...") as a sentence for a box: a capital first letter,
// unless it begins with the name of one of keybind's programs (kbhost, kbhostw), and a full stop.
std::string TraySentence(const std::string& line);
