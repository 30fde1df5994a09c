// The markup scanner of markup_scanner.h, as the module scans, built from the steps of
// markup_scan.h. Every position handed out lies in [begin, end]; no byte outside the range is read,
// and nothing is allocated or copied.
#include "xml/markup_scanner.h"

#include "xml/markup_scan.h"

template <unsigned ClassMask>
const char* ScanToClass(const char* position, const char* end, const char* limit) {
    return ScanTo<ClassMask>(position, end, limit);
}

// Built for the scanner's own searches only, the ones the header names.
template const char* ScanToClass<XmlTagEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlTextEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlNameEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlAttributeNameEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlApostropheEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlQuotationEnd>(const char*, const char*, const char*);
template const char* ScanToClass<XmlReferenceStart>(const char*, const char*, const char*);
template const char* ScanToClass<XmlReferenceEnd>(const char*, const char*, const char*);

const char* SkipWhitespace(const char* position, const char* end) { return SkipSpace(position, end); }

bool NextAttribute(const char* start, const char* end, const char** nameBegin, const char** nameEnd,
                   const char** valueBegin, const char** cursor) {
    return Attribute(start, end, nameBegin, nameEnd, valueBegin, cursor, end);
}

int NextMarkupToken(const char* position, const char* end, const char** next) {
    const char* p = position;
    if (p >= end) return XmlTokenEnd;

    if (*p == LessThan) {
        const char* q = ScanTo<XmlTagEnd>(p, end);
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

    const char* q = ScanTo<XmlTextEnd>(p, end);
    *next = q < end ? q : CutOffReference(p, end);
    return XmlTokenText;
}

int ScanMarkup(const XmlHandlers* handlers, const char* begin, const char* end, const char** next) {
    NoScanWatch none;
    return Scan(handlers, begin, end, next, none);
}
