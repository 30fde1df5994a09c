// The markup scanner's steps: the byte classes, the one search that every step is made of, and the
// scan loop over a watch. They implement markup_scanner.h twice: markup_scan.cpp builds the
// module's scan from them (with NoScanWatch), markup_scan_watched_for_tools.cpp a tool's scan that tells what
// it finds. Each of the two compiles its own copy of the steps, so that the module's scan is built
// exactly as if they were its alone.
#pragma once

#include "xml/markup_scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bytes of each one-byte class and of whitespace; the lead bytes come from LeadByteTable.
struct ClassByte {
    unsigned byteClass;
    char byte;
};

constexpr ClassByte ClassBytes[] = {
    {XmlClassSpace, 0x09},     {XmlClassSpace, 0x0A},      {XmlClassSpace, 0x0D},       {XmlClassSpace, 0x20},
    {XmlClassEquals, '='},     {XmlClassLessThan, '<'},    {XmlClassGreaterThan, '>'},  {XmlClassApostrophe, '\''},
    {XmlClassQuotation, '"'},  {XmlClassAmpersand, '&'},   {XmlClassSemicolon, ';'},
};

// The class flags of every byte value, for the byte-by-byte walk.
struct ByteClasses {
    unsigned short flags[256];
};

constexpr ByteClasses MakeByteClasses() {
    ByteClasses c{};
    for (const ClassByte& e : ClassBytes) c.flags[static_cast<unsigned char>(e.byte)] |= e.byteClass;
    for (unsigned b = 0; b < 256; ++b)
        if (LeadByteTable[b]) c.flags[b] |= XmlClassLead;
    return c;
}

constexpr ByteClasses Classes = MakeByteClasses();

inline unsigned ClassOf(const char* p) { return Classes.flags[static_cast<unsigned char>(*p)]; }

const char LessThan = '<';
const char Exclamation = '!';
const char Question = '?';
const char Slash = '/';
const char Equals = '=';
const char Apostrophe = '\'';
const char Quotation = '"';

// The watch of a scan: the module's, NoScanWatch, is told nothing, and its searches compile to the
// searches alone; a tool's (markup_scan_watched_for_tools.cpp) passes what the scan finds on to an
// XmlScanWatch.
struct NoScanWatch {
    static constexpr bool watching = false;
};


// The byte-by-byte walk of ScanTo from p up to groupEnd: the stop, or null when it reaches groupEnd
// without one (p then is where the walk goes on; a lead byte may take it one past groupEnd). Each
// lead byte that it pairs with the byte after it is told to watch.
template <unsigned ClassMask, class Watch>
inline const char* WalkTo(const char*& p, const char* groupEnd, const char* end, Watch watch) {
    while (p < groupEnd) {
        const unsigned c = ClassOf(p) & ClassMask;
        if (c & ~XmlClassLead) return p;
        if (c & XmlClassLead) {
            if constexpr (Watch::watching) watch.LeadByte(p);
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

// A group of bytes tested at once gives two sets of flags, in the bytes' order and GroupFlagBits
// apart: the bytes of a class in the mask (stops), and the bytes from 0x80 up (highs), among which
// are all lead bytes. The lowest flag of stops is always exact; those above it need not be.
// TestGroup's loop over the class bytes is unrolled, so that at every optimisation level each mask
// keeps only the comparisons for its own classes.
#if defined(__SSE2__)
using GroupBits = unsigned;  // sixteen bytes, a bit each
const int GroupBytes = 16;
const int GroupFlagBits = 1;
#else
using GroupBits = uintptr_t;  // the bytes of a machine word, each flag the top bit of its byte
const int GroupBytes = sizeof(GroupBits);
const int GroupFlagBits = 8;
#endif

struct GroupFlags {
    GroupBits stops;
    GroupBits highs;
};

#if defined(__SSE2__)
template <unsigned ClassMask>
inline GroupFlags TestGroup(const char* p) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stops = _mm_setzero_si128();
#pragma GCC unroll 16
    for (const ClassByte& e : ClassBytes)
        if (ClassMask & e.byteClass) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(group, _mm_set1_epi8(e.byte)));
    return {static_cast<GroupBits>(_mm_movemask_epi8(stops)), static_cast<GroupBits>(_mm_movemask_epi8(group))};
}
#else
// A byte equal to the one sought is flagged by the zero test (x - 1) & ~x & 0x80 on the XOR of the
// two. Only the borrow out of a byte so flagged can flag a byte above it, so the lowest is exact.
template <unsigned ClassMask>
inline GroupFlags TestGroup(const char* p) {
    const GroupBits ones = ~GroupBits(0) / 0xFF;
    const GroupBits highs = ones << 7;
    GroupBits word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // The first byte in the lowest bits.
    word = static_cast<GroupBits>(sizeof word == 8 ? __builtin_bswap64(word) : __builtin_bswap32(word));
#endif
    GroupBits stops = 0;
#pragma GCC unroll 16
    for (const ClassByte& e : ClassBytes) {
        if (ClassMask & e.byteClass) {
            const GroupBits x = word ^ (ones * static_cast<unsigned char>(e.byte));
            stops |= (x - ones) & ~x & highs;
        }
    }
    return {stops, word & highs};
}
#endif

// The offset of the byte of the lowest flag.
inline int FirstFlagged(GroupBits flags) {
    const int bit =
        sizeof(GroupBits) > sizeof(unsigned) ? __builtin_ctzll(flags) : __builtin_ctz(static_cast<unsigned>(flags));
    return bit / GroupFlagBits;
}

// The one search of the scanner: the byte-by-byte walk of WalkTo, a group at a time where it can
// be. Up to the first byte from 0x80 up in a group (all of the group when there is none) no byte
// is a lead byte, so the walk goes through them one by one and stops at the first of them that is
// of the mask's classes; from that byte on the group is walked. A search that pairs no bytes
// takes high bytes as any other. So the result is exactly the walk's. A group may be loaded past
// end, up to limit: the flags of its bytes from end on are dropped. The mask is a template
// argument because every search knows its classes when it is written, and a group test built for
// them is a few comparisons where one for any mask would test every class.
template <unsigned ClassMask, class Watch>
inline const char* ScanTo(const char* p, const char* end, const char* limit, Watch watch) {
    while (p < end && limit - p >= GroupBytes) {
        GroupFlags group = TestGroup<ClassMask>(p);
        if (!(ClassMask & XmlClassLead)) group.highs = 0;
        const std::ptrdiff_t left = end - p;
        if (left < GroupBytes) {
            const GroupBits inside = (GroupBits(1) << (left * GroupFlagBits)) - 1;
            group.stops &= inside;
            group.highs &= inside;
        }
        const GroupBits firstHigh = group.highs & (0 - group.highs);  // 0 when there is none
        if (const GroupBits hit = firstHigh != 0 ? group.stops & (firstHigh - 1) : group.stops)
            return p + FirstFlagged(hit);
        if (firstHigh == 0) {
            if (left <= GroupBytes) return end;
            p += GroupBytes;
            continue;
        }
        const char* groupEnd = left < GroupBytes ? end : p + GroupBytes;
        p += FirstFlagged(firstHigh);
        if (const char* stop = WalkTo<ClassMask>(p, groupEnd, end, watch)) return stop;
    }
    if (const char* stop = WalkTo<ClassMask>(p, end, end, watch)) return stop;
    return end;
}

template <unsigned ClassMask>
inline const char* ScanTo(const char* p, const char* end, const char* limit) {
    NoScanWatch none;
    return ScanTo<ClassMask>(p, end, limit, none);
}

template <unsigned ClassMask>
inline const char* ScanTo(const char* p, const char* end) {
    return ScanTo<ClassMask>(p, end, end);
}

inline const char* SkipSpace(const char* p, const char* end) {
    while (p < end && (ClassOf(p) & XmlClassSpace)) ++p;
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
    p = ScanTo<XmlAttributeNameEnd>(p, end, limit);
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
    p = quote == Apostrophe ? ScanTo<XmlApostropheEnd>(p + 1, end, limit) : ScanTo<XmlQuotationEnd>(p + 1, end, limit);
    *cursor = p;
    return p < end;
}

// limit, from end on, is the end of the scanned range: the searches may load bytes up to it.
inline void ReportEndTag(const XmlHandlers* handlers, const char* begin, const char* end, const char* limit) {
    if (begin == end || !handlers->onEndTag) return;
    const char* nameEnd = ScanTo<XmlNameEnd>(begin, end, limit);
    handlers->onEndTag(handlers->user, begin, static_cast<int>(nameEnd - begin));
}

// begin..end is the interior of a start tag, between the less-than and the greater-than sign.
inline void ReportStartTag(const XmlHandlers* handlers, const char* begin, const char* end, const char* limit) {
    if (begin == end) return;
    const char* nameEnd = ScanTo<XmlNameEnd>(begin, end, limit);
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
    const char* a = ScanTo<XmlReferenceStart>(p, end);
    while (a < end) {
        const char* s = ScanTo<XmlReferenceEnd>(a + 1, end);
        if (s == end) return a;
        a = ScanTo<XmlReferenceStart>(s + 1, end);
    }
    return end;
}

// The token steps of NextMarkupToken, taken in one loop with the reports. A text run is first
// walked over its leading whitespace: no whitespace byte is a lead byte, so this is the same walk
// as the search for the next less-than sign, and a run of whitespace alone, which is never
// reported, is passed without a second look. The search goes on from the first other byte. The
// searches for the end of a tag and of a text tell watch what they find.
template <class Watch>
inline int Scan(const XmlHandlers* handlers, const char* begin, const char* end, const char** next, Watch watch) {
    const char* p = begin;
    while (p < end) {
        if (*p == LessThan) {
            const char* q = ScanTo<XmlTagEnd>(p, end, end, watch);
            if (q == end) {
                if (next) *next = p;
                return p == begin ? 0 : XmlTokenIncomplete;
            }
            if constexpr (Watch::watching) watch.Tag(p, q);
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
        const char* q = ScanTo<XmlTextEnd>(text, end, end, watch);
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

}  // namespace
