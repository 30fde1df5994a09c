// Text on the test programs' line protocol, both ways: what a window holds, escaped so that it
// stays on one line, and multi-line text given with "\n" for a line break, made CR LF for an Edit
// control.
#pragma once

#include <cstdio>
#include <string>

// \\, \r, \n and the other control bytes written as escapes; every other byte as it is.
inline std::string Escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// "\n" stands for a line break; the control wants CR LF.
inline std::string ControlText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
