// The quoting that every kbkey output uses for names, values, texts and class names.
#include "tools/check/quote.h"

#include "platform/win32.h"

namespace {

void AppendHex(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

// Appends c as Quote writes it, but with bytes from 0x80 up as they are when shown is true.
void AppendQuoted(std::string& out, unsigned char c, bool shown) {
    if (c == '\\' || c == '"') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || (c > 0x7F && !shown)) {
        AppendHex(out, c);
    } else {
        out += static_cast<char>(c);
    }
}

}  // namespace

std::string Quote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) AppendQuoted(out, c, false);
    out += '"';
    return out;
}

std::string QuoteShown(const std::string& bytes) {
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (IsDBCSLeadByte(c)) {
            const unsigned char next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            if (next >= 0x40 && next != 0x7F) {
                out += static_cast<char>(c);
                out += static_cast<char>(next);
                ++i;
            } else {
                AppendHex(out, c);
            }
            continue;
        }
        AppendQuoted(out, c, true);
    }
    out += '"';
    return out;
}
