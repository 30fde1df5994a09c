// The markup scanner. Every position handed out lies in [begin, end]; no byte outside the range is
// read, and nothing is allocated or copied.
#include "xml/markup_scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Byte classes for the scanner's walks: whitespace, the fixed lead bytes, and the bytes that end
// an attribute name (whitespace and the equals sign).
enum : unsigned char { ClassWhitespace = 1, ClassLead = 2, ClassNameStop = 4 };

struct ByteClasses {
    unsigned char flags[256];
};

constexpr ByteClasses MakeByteClasses() {
    ByteClasses c{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned char f = 0;
        if (b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20) f |= ClassWhitespace | ClassNameStop;
        if (b == '=') f |= ClassNameStop;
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

// The walks themselves, inlined into the scan loop; the functions of the header call them.

// The byte-by-byte walk of FindByte over one group: the stop, or null when the walk leaves the
// group (p then is where it goes on).
inline const char* WalkGroup(const char*& p, const char* groupEnd, const char* end, char byte) {
    while (p < groupEnd) {
        if (*p == byte) return p;
        if (ClassOf(p) & ClassLead) {
            if (end - p <= 2) {
                p = end;
                return end;
            }
            p += 2;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// The walk steps over the byte after every marked byte. Eight bytes at a time are first tested
// as a whole: when none of them is the byte sought and none is from 0x80 up (so none is marked),
// the walk would step through all eight one by one without stopping, and they are passed at once;
// when none is from 0x80 up but one is the byte sought, the first such byte is the walk's stop.
// Any other group of eight is walked byte by byte. So the result is exactly the walk's.
// Where the processor has SSE2, groups of sixteen are tested the same way first. A search inside a
// tag may load bytes past its end, up to limit (the end of the scanned range), and looks only at
// the flags of the bytes before end; so the last bytes of a tag are not walked one by one.
inline const char* Find(const char* position, const char* end, char byte, const char* limit) {
    static_cast<void>(limit);  // only the sixteen-byte groups read ahead
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    const uint64_t pattern = ones * static_cast<unsigned char>(byte);
    const char* p = position;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi8(byte);
    while (p < end && limit - p >= 16) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned marked = static_cast<unsigned>(_mm_movemask_epi8(group));  // bytes from 0x80 up
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(group, wide)));
        const std::ptrdiff_t left = end - p;
        if (left < 16) {
            const unsigned inside = (1u << left) - 1;
            marked &= inside;
            found &= inside;
        }
        if (marked == 0) {
            if (found != 0) return p + __builtin_ctz(found);
            if (left <= 16) return end;
            p += 16;
            continue;
        }
        // A byte from 0x80 up: up to the first of them the walk goes byte by byte, so a byte
        // sought before it is the stop; from it on the rest of the group is walked.
        const unsigned first = marked & (0u - marked);
        if (const unsigned hit = found & (first - 1)) return p + __builtin_ctz(hit);
        const char* groupEnd = left < 16 ? end : p + 16;
        p += __builtin_ctz(first);
        if (const char* stop = WalkGroup(p, groupEnd, end, byte)) return stop;
    }
#endif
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
        if (const char* stop = WalkGroup(p, p + 8, end, byte)) return stop;
    }
    if (const char* stop = WalkGroup(p, end, end, byte)) return stop;
    return end;
}

inline const char* Find(const char* position, const char* end, char byte) { return Find(position, end, byte, end); }

#if defined(__SSE2__)
// The sixteen flags of the whitespace bytes of a group.
inline unsigned SpaceFlags(__m128i group) {
    const __m128i spaces = _mm_or_si128(_mm_cmpeq_epi8(group, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(group, _mm_set1_epi8(0x09)));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(group, _mm_set1_epi8(0x0A)), _mm_cmpeq_epi8(group, _mm_set1_epi8(0x0D)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(spaces, breaks)));
}
#endif

// The walk steps over the byte after every marked byte. Where the processor has SSE2, sixteen
// bytes at a time are tested first: up to the first byte from 0x80 up in a group (all of them when
// there is none) no byte is marked, so the walk would go through them one by one, and the first
// whitespace byte among them is its stop. From a byte from 0x80 up the group is walked. As in
// Find, bytes up to limit may be loaded and only those before end are looked at.
inline const char* FindSpace(const char* position, const char* end, const char* limit) {
    static_cast<void>(limit);  // only the sixteen-byte groups read ahead
    const char* p = position;
#if defined(__SSE2__)
    while (p < end && limit - p >= 16) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned marked = static_cast<unsigned>(_mm_movemask_epi8(group));
        unsigned spaces = SpaceFlags(group);
        const std::ptrdiff_t left = end - p;
        if (left < 16) {
            const unsigned inside = (1u << left) - 1;
            marked &= inside;
            spaces &= inside;
        }
        const unsigned first = marked & (0u - marked);  // 0 when no byte is from 0x80 up
        if (const unsigned hit = first != 0 ? spaces & (first - 1) : spaces) return p + __builtin_ctz(hit);
        if (first == 0) {
            if (left <= 16) return end;
            p += 16;
            continue;
        }
        const char* groupEnd = left < 16 ? end : p + 16;
        p += __builtin_ctz(first);
        while (p < groupEnd) {
            unsigned char c = ClassOf(p);
            if (c & ClassWhitespace) return p;
            if (c & ClassLead) {
                if (end - p <= 2) return end;
                p += 2;
            } else {
                ++p;
            }
        }
    }
#endif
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

inline const char* FindSpace(const char* position, const char* end) { return FindSpace(position, end, end); }

inline const char* SkipSpace(const char* p, const char* end) {
    while (p < end && IsWhitespace(p)) ++p;
    return p;
}

// NextAttribute's walk; the name ends at the first whitespace byte or equals sign.
inline bool Attribute(const char* start, const char* end, const char** nameBegin, const char** nameEnd,
                      const char** valueBegin, const char** cursor, const char* limit) {
    *nameBegin = nullptr;
    *valueBegin = nullptr;
    const char* p = SkipSpace(start, end);
    *cursor = p;
    if (p == end) return false;

    const char* name = p;
#if defined(__SSE2__)
    // The name ends at the first whitespace byte or equals sign; sixteen bytes are tested at once.
    while (p < end && limit - p >= 16) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned stops =
            SpaceFlags(group) | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_set1_epi8(Equals))));
        const std::ptrdiff_t left = end - p;
        if (left < 16) stops &= (1u << left) - 1;
        if (stops != 0) {
            p += __builtin_ctz(stops);
            break;
        }
        if (left <= 16) {
            p = end;
            break;
        }
        p += 16;
    }
#endif
    while (p < end && !(ClassOf(p) & ClassNameStop)) ++p;
    if (p == end) {
        *cursor = p;
        return false;
    }
    *nameEnd = p;
    if (*p != Equals) {
        p = SkipSpace(p, end);
        *cursor = p;
        if (p == end || *p != Equals) return false;
    }
    *nameBegin = name;
    *cursor = p;
    if (p == name) return false;  // an equals sign with no name before it

    p = SkipSpace(p + 1, end);
    *cursor = p;
    if (p == end) return false;
    const char quote = *p;
    if (quote != Apostrophe && quote != Quotation) return false;

    *valueBegin = p + 1;
    p = Find(p + 1, end, quote, limit);
    *cursor = p;
    return p < end;
}

// limit, from end on, is the end of the scanned range: the searches may load bytes up to it.
inline void ReportEndTag(const XmlHandlers* handlers, const char* begin, const char* end, const char* limit) {
    if (begin == end || !handlers->onEndTag) return;
    const char* nameEnd = FindSpace(begin, end, limit);
    handlers->onEndTag(handlers->user, begin, static_cast<int>(nameEnd - begin));
}

// begin..end is the interior of a start tag, between the less-than and the greater-than sign.
inline void ReportStartTag(const XmlHandlers* handlers, const char* begin, const char* end, const char* limit) {
    if (begin == end) return;
    const char* nameEnd = FindSpace(begin, end, limit);
    if (handlers->onStartTag) handlers->onStartTag(handlers->user, begin, static_cast<int>(nameEnd - begin));
    if (handlers->onAttribute) {
        const char* s = nameEnd;
        const char* nameBegin;
        const char* attributeNameEnd;
        const char* valueBegin;
        const char* closingQuote;
        while (Attribute(s, end, &nameBegin, &attributeNameEnd, &valueBegin, &closingQuote, limit)) {
            handlers->onAttribute(handlers->user, nameBegin, static_cast<int>(attributeNameEnd - nameBegin),
                                  valueBegin, static_cast<int>(closingQuote - valueBegin));
            s = closingQuote + 1;
        }
    }
    if (end[-1] == Slash) ReportEndTag(handlers, begin, nameEnd, limit);
}

// Where a text run that reaches the end of the range stops: before the first ampersand that no
// semicolon follows, or at the end.
inline const char* CutOffReference(const char* p, const char* end) {
    const char* a = Find(p, end, Ampersand);
    while (a < end) {
        const char* s = Find(a + 1, end, Semicolon);
        if (s == end) return a;
        a = Find(s + 1, end, Ampersand);
    }
    return end;
}

}  // namespace

const char* FindByte(const char* position, const char* end, char byte) { return Find(position, end, byte); }

const char* FindWhitespace(const char* position, const char* end) { return FindSpace(position, end); }

const char* SkipWhitespace(const char* position, const char* end) { return SkipSpace(position, end); }

bool NextAttribute(const char* start, const char* end, const char** nameBegin, const char** nameEnd,
                   const char** valueBegin, const char** cursor) {
    return Attribute(start, end, nameBegin, nameEnd, valueBegin, cursor, end);
}

int NextMarkupToken(const char* position, const char* end, const char** next) {
    const char* p = position;
    if (p >= end) return XmlTokenEnd;

    if (*p == LessThan) {
        const char* q = Find(p, end, GreaterThan);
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

    const char* q = Find(p, end, LessThan);
    *next = q < end ? q : CutOffReference(p, end);
    return XmlTokenText;
}

// The token steps of NextMarkupToken, taken in one loop with the reports. A text run is first
// walked over its leading whitespace: whitespace bytes are never marked, so this is the same walk
// as the search for the next less-than sign, and a run of whitespace alone, which is never
// reported, is passed without a second look. The search goes on from the first other byte.
int ScanMarkup(const XmlHandlers* handlers, const char* begin, const char* end, const char** next) {
    const char* p = begin;
    while (p < end) {
        if (*p == LessThan) {
            const char* q = Find(p, end, GreaterThan);
            if (q == end) {
                if (next) *next = p;
                return p == begin ? 0 : XmlTokenIncomplete;
            }
            const char after = p[1];
            if (after == Slash)
                ReportEndTag(handlers, p + 2, q, end);
            else if (after != Exclamation && after != Question)
                ReportStartTag(handlers, p + 1, q, end);
            p = q + 1;
            continue;
        }

        const char* text = SkipSpace(p, end);
        if (text == end) {
            p = end;
            break;
        }
        if (*text == LessThan) {
            p = text;
            continue;
        }
        const char* q = Find(text, end, LessThan);
        if (q == end) {
            q = CutOffReference(text, end);
            if (q == p) {
                // A run that begins with a reference the end of the range cut off: the token step
                // would find the same place forever. The scan stops there, as at an incomplete
                // tag, and the bytes from the ampersand on are not reported. This is -2 even at
                // the first byte, since 0 means a range that begins with an incomplete tag.
                if (next) *next = p;
                return XmlTokenIncomplete;
            }
        }
        if (text < q && handlers->onText) handlers->onText(handlers->user, p, static_cast<int>(q - p));
        p = q;
    }
    if (next && begin != end) *next = end;
    return XmlTokenEnd;
}
