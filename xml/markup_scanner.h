// The markup scanner: one forward pass over a byte range, reporting start tags, attributes,
// end tags and text through XmlHandlers as pointer/length pairs into the scanned bytes.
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
extern const unsigned char LeadByteTable[256];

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
