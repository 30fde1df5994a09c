// The inserts of a system message: FormatMessageA's texts for some errors hold placeholders
// ("%1 is not a valid Win32 application.", "Bad EXE format for %1."), which a message formatted
// without inserts leaves as they are. Portable, so that it is tested natively.
#pragma once

#include <string>

// text with each placeholder %1 to %9 replaced by subject, the file or program the call was about;
// "%%" stands for one "%" and stays. Other text stays as it is.
inline std::string FillInserts(const std::string& text, const std::string& subject) {
    std::string filled;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            filled += subject;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            filled += "%%";
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
