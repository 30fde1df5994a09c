// The quoting that every kbkey output uses for names, values, texts and class names.
#pragma once

#include <string>

// The bytes as a quoted string: "\\" for a backslash, "\"" for a quotation mark, \xHH (lower-case
// hex) for every byte below 0x20 or from 0x7F up.
std::string Quote(const std::string& bytes);

// The same for a person to read in the system's ANSI code page, where a class name may be
// written in any of its characters: bytes from 0x80 up stand as they are, and a double-byte
// character (a lead byte with the byte after it) stays whole, so that its second byte is never
// escaped as a backslash or a quotation mark. A lead byte that no second byte of 0x40 or more
// follows is \xHH, so that it takes no quotation mark along.
std::string QuoteShown(const std::string& bytes);
