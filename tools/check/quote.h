// The quoting that every kbkey output uses for names, values, texts and class names.
#pragma once

#include <string>

// The bytes as a quoted string: "\\" for a backslash, "\"" for a quotation mark, \xHH (lower-case
// hex) for every byte below 0x20 or from 0x7F up.
std::string Quote(const std::string& bytes);
