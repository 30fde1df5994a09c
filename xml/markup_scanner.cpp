// The markup scanner. Every position handed out lies in [begin, end]; no byte outside the range is
// read, and nothing is allocated or copied.
#include "xml/markup_scanner.h"

#include <cstdint>
#include <cstring>

// The Shift_JIS lead bytes 0x81-0x9F and 0xE0-0xFC.
constexpr unsigned char LeadByteTable[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x70
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xA0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xB0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xC0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xD0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xE0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,  // 0xF0
};

namespace {

// Byte classes for the scanner's searches: whitespace, and the fixed lead bytes.
enum : unsigned char { ClassWhitespace = 1, ClassLead = 2 };

struct ByteClasses {
    unsigned char flags[256];
};

constexpr ByteClasses MakeByteClasses() {
    ByteClasses c{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned char f = 0;
        if (b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20) f |= ClassWhitespace;
        if (LeadByteTable[b]) f |= ClassLead;
        c.flags[b] = f;
    }
    return c;
}

constexpr ByteClasses Classes = MakeByteClasses();

inline unsigned char ClassOf(const char* p) { return Classes.flags[static_cast<unsigned char>(*p)]; }
inline bool IsWhitespace(const char* p) { return (ClassOf(p) & ClassWhitespace) != 0; }

const char LessThan = '<';
const char GreaterThan = '>';
const char Exclamation = '!';
const char Question = '?';
const char Slash = '/';
const char Equals = '=';
const char Apostrophe = '\'';
const char Quotation = '"';
const char Ampersand = '&';
const char Semicolon = ';';

void ReportEndTag(const XmlHandlers* handlers, const char* begin, const char* end) {
    if (begin == end || !handlers->onEndTag) return;
    const char* nameEnd = FindWhitespace(begin, end);
    handlers->onEndTag(handlers->user, begin, static_cast<int>(nameEnd - begin));
}

// begin..end is the interior of a start tag, between the less-than and the greater-than sign.
void ReportStartTag(const XmlHandlers* handlers, const char* begin, const char* end) {
    if (begin == end) return;
    const char* nameEnd = FindWhitespace(begin, end);
    if (handlers->onStartTag) handlers->onStartTag(handlers->user, begin, static_cast<int>(nameEnd - begin));
    if (handlers->onAttribute) {
        const char* s = nameEnd;
        const char* nameBegin;
        const char* attributeNameEnd;
        const char* valueBegin;
        const char* closingQuote;
        while (NextAttribute(s, end, &nameBegin, &attributeNameEnd, &valueBegin, &closingQuote)) {
            handlers->onAttribute(handlers->user, nameBegin, static_cast<int>(attributeNameEnd - nameBegin),
                                  valueBegin, static_cast<int>(closingQuote - valueBegin));
            s = closingQuote + 1;
        }
    }
    if (end[-1] == Slash) ReportEndTag(handlers, begin, nameEnd);
}

void ReportText(const XmlHandlers* handlers, const char* begin, const char* end) {
    if (handlers->onText && SkipWhitespace(begin, end) != end)
        handlers->onText(handlers->user, begin, static_cast<int>(end - begin));
}

}  // namespace

// The walk steps over the byte after every marked byte. Eight bytes at a time are first tested
// as a whole: when none of them is the byte sought and none is from 0x80 up (so none is marked),
// the walk would step through all eight one by one without stopping, and they are passed at once;
// when none is from 0x80 up but one is the byte sought, the first such byte is the walk's stop.
// Any other group of eight is walked byte by byte. So the result is exactly the walk's.
const char* FindByte(const char* position, const char* end, char byte) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    const uint64_t pattern = ones * static_cast<unsigned char>(byte);
    const char* p = position;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t x = word ^ pattern;
        const uint64_t hasByte = (x - ones) & ~x & highs;  // nonzero when one of the eight is the byte
        if ((word & highs) == 0) {
            if (hasByte == 0) {
                p += 8;
                continue;
            }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // Unmarked bytes only: the first of them that is the byte is where the walk stops,
            // and the lowest flag of hasByte marks exactly that one.
            return p + (__builtin_ctzll(hasByte) >> 3);
#endif
        }
        const char* groupEnd = p + 8;
        while (p < groupEnd) {
            if (*p == byte) return p;
            if (ClassOf(p) & ClassLead) {
                if (end - p <= 2) return end;
                p += 2;
            } else {
                ++p;
            }
        }
    }
    while (p < end) {
        if (*p == byte) return p;
        if (ClassOf(p) & ClassLead) {
            if (end - p <= 2) return end;
            p += 2;
        } else {
            ++p;
        }
    }
    return end;
}

const char* FindWhitespace(const char* position, const char* end) {
    const char* p = position;
    while (p < end) {
        unsigned char c = ClassOf(p);
        if (c & ClassWhitespace) return p;
        if (c & ClassLead) {
            if (end - p <= 2) return end;
            p += 2;
        } else {
            ++p;
        }
    }
    return end;
}

const char* SkipWhitespace(const char* position, const char* end) {
    const char* p = position;
    while (p < end && IsWhitespace(p)) ++p;
    return p < end ? p : end;
}

bool NextAttribute(const char* start, const char* end, const char** nameBegin, const char** nameEnd,
                   const char** valueBegin, const char** cursor) {
    *nameBegin = nullptr;
    *valueBegin = nullptr;
    const char* p = SkipWhitespace(start, end);
    *cursor = p;
    if (p == end) return false;

    const char* name = p;
    for (;;) {
        if (p == end) {
            *cursor = p;
            return false;
        }
        if (*p == Equals) {
            *nameEnd = p;
            break;
        }
        if (IsWhitespace(p)) {
            *nameEnd = p;
            p = SkipWhitespace(p, end);
            *cursor = p;
            if (p < end && *p == Equals) break;
            return false;
        }
        ++p;
    }
    *nameBegin = name;
    *cursor = p;
    if (p == name) return false;  // an equals sign with no name before it

    p = SkipWhitespace(p + 1, end);
    *cursor = p;
    if (p == end) return false;
    const char quote = *p;
    if (quote != Apostrophe && quote != Quotation) return false;

    *valueBegin = p + 1;
    p = FindByte(p + 1, end, quote);
    *cursor = p;
    return p < end;
}

int NextMarkupToken(const char* position, const char* end, const char** next) {
    const char* p = position;
    if (p >= end) return XmlTokenEnd;

    if (*p == LessThan) {
        const char* q = FindByte(p, end, GreaterThan);
        if (q == end) {
            *next = p;
            return XmlTokenIncomplete;
        }
        *next = q + 1;
        const char after = p[1];  // q > p, so p + 1 is inside the range
        if (after == Exclamation || after == Question) return XmlTokenSkipped;
        if (after == Slash) return XmlTokenEndTag;
        return XmlTokenStartTag;
    }

    const char* q = FindByte(p, end, LessThan);
    if (q < end) {
        *next = q;
        return XmlTokenText;
    }

    // The text runs to the end of the range: it stops before the first ampersand that no
    // semicolon follows, a reference that the end of the range cut off.
    const char* a = FindByte(p, end, Ampersand);
    while (a < end) {
        const char* s = FindByte(a + 1, end, Semicolon);
        if (s == end) {
            *next = a;
            return XmlTokenText;
        }
        a = FindByte(s + 1, end, Ampersand);
    }
    *next = end;
    return XmlTokenText;
}

int ScanMarkup(const XmlHandlers* handlers, const char* begin, const char* end, const char** next) {
    const char* p = begin;
    const char* n = nullptr;
    int rc = NextMarkupToken(p, end, &n);
    while (rc > 0) {
        switch (rc) {
        case XmlTokenSkipped:
            break;
        case XmlTokenText:
            if (n == p) {
                // A text token that does not move on starts at a cut-off reference (the token step
                // would find the same place forever): the scan stops there, as at an incomplete
                // tag, and the bytes from the ampersand on are not reported. This is -2 even at
                // the first byte, since 0 means a range that begins with an incomplete tag.
                if (next) *next = p;
                return XmlTokenIncomplete;
            }
            ReportText(handlers, p, n);
            break;
        case XmlTokenStartTag:
            ReportStartTag(handlers, p + 1, n - 1);
            break;
        case XmlTokenEndTag:
            ReportEndTag(handlers, p + 2, n - 1);
            break;
        }
        p = n;
        rc = NextMarkupToken(p, end, &n);
    }
    if (next && n) *next = n;
    if (rc == XmlTokenIncomplete && n == begin) return 0;
    return rc;
}
