// The markup scanner: one forward pass over a byte range, reporting start tags, attributes,
// end tags and text through XmlHandlers as pointer/length pairs into the scanned bytes. Built from
// the steps of markup_scan.h: the module's scan in markup_scan.cpp, a tool's watched scan in
// markup_scan_watched_for_tools.cpp.
#pragma once

// What a scan reports to, and the user pointer handed back as every handler's first argument.
// A null handler is not called; with onAttribute null, attributes are not scanned at all.
// Names, values and texts point into the scanned range and are not NUL-terminated.
struct XmlHandlers {
    void* user;
    void (*onStartTag)(void* user, const char* name, int nameLength);
    void (*onAttribute)(void* user, const char* name, int nameLength, const char* value, int valueLength);
    void (*onEndTag)(void* user, const char* name, int nameLength);
    void (*onText)(void* user, const char* text, int textLength);
};

// 1 for the Shift_JIS lead bytes 0x81-0x9F and 0xE0-0xFC, whatever the system's code page.
inline constexpr unsigned char LeadByteTable[256] = {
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

// Token codes of NextMarkupToken.
enum {
    XmlTokenSkipped = 1,     // <! or <? construct: comment, declaration, CDATA, processing instruction
    XmlTokenText = 2,
    XmlTokenStartTag = 3,
    XmlTokenEndTag = 4,
    XmlTokenEnd = -1,        // at or past the end of the range
    XmlTokenIncomplete = -2  // a less-than sign with no greater-than sign after it
};

// Scans [begin, end): -1 when the whole range was scanned (also when empty), -2 when it stopped at
// an incomplete tag after the first byte, 0 when the range begins with an incomplete tag.
// A text run at the end of the range stops before an ampersand that no semicolon follows; the
// scan then ends there with -2 (wherever that ampersand stands) and reports nothing from it on.
// *next receives where scanning stopped (not written for an empty range).
int ScanMarkup(const XmlHandlers* handlers, const char* begin, const char* end, const char** next);

// What a watched scan (ScanMarkupWatched) tells besides the events of its XmlHandlers, each before
// the events of what it is about: the scan's own findings, which a tool would otherwise have to
// find again. A null handler is not called.
struct XmlScanWatch {
    void* user;
    // Each tag that the scan finds, from its less-than sign to its greater-than sign: start and end
    // tags, and the "<!" and "<?" constructs (comments, CDATA sections, declarations, processing
    // instructions), which it skips.
    void (*onTag)(void* user, const char* lessThan, const char* greaterThan);
    // Each lead byte that the search for the end of a tag or of a text takes together with the byte
    // after it, in the order of the scan. A text that the end of the range cuts short before a
    // reference is searched again from there, and the lead bytes after the cut are told again.
    void (*onLeadByte)(void* user, const char* leadByte);
};

// ScanMarkup, telling watch what it finds as it goes. The same events and the same result.
int ScanMarkupWatched(const XmlHandlers* handlers, const XmlScanWatch& watch, const char* begin, const char* end,
                      const char** next);

// The byte classes of the scanner's searches, as flags of a mask. Whitespace is tab, line feed,
// carriage return and space; every other class but the lead bytes is one byte.
enum : unsigned {
    XmlClassSpace = 1u << 0,
    XmlClassLead = 1u << 1,  // the bytes of LeadByteTable; in a mask, each hides the byte after it
    XmlClassEquals = 1u << 2,
    XmlClassLessThan = 1u << 3,
    XmlClassGreaterThan = 1u << 4,
    XmlClassApostrophe = 1u << 5,
    XmlClassQuotation = 1u << 6,
    XmlClassAmpersand = 1u << 7,
    XmlClassSemicolon = 1u << 8,
};

// The scanner's searches, as the masks of the classes they stop at. All but the attribute name's
// pair a lead byte with the byte after it.
enum : unsigned {
    XmlTagEnd = XmlClassGreaterThan | XmlClassLead,
    XmlTextEnd = XmlClassLessThan | XmlClassLead,
    XmlNameEnd = XmlClassSpace | XmlClassLead,            // of a tag's name
    XmlAttributeNameEnd = XmlClassSpace | XmlClassEquals,  // of an attribute's name
    XmlApostropheEnd = XmlClassApostrophe | XmlClassLead,
    XmlQuotationEnd = XmlClassQuotation | XmlClassLead,
    XmlReferenceStart = XmlClassAmpersand | XmlClassLead,
    XmlReferenceEnd = XmlClassSemicolon | XmlClassLead,
};

// The steps ScanMarkup is built from, exposed for tests.
int NextMarkupToken(const char* position, const char* end, const char** next);
// The search every step is made of: from position, the first byte of a class in ClassMask, or end.
// With XmlClassLead in the mask, a lead byte hides the byte after it, and a lead byte as one of the
// last two bytes ends the search at end. Bytes from end up to limit may be loaded; only those
// before end count. Built for the masks of the scanner's searches above.
template <unsigned ClassMask>
const char* ScanToClass(const char* position, const char* end, const char* limit);
const char* SkipWhitespace(const char* position, const char* end);
bool NextAttribute(const char* start, const char* end, const char** nameBegin, const char** nameEnd,
                   const char** valueBegin, const char** cursor);
