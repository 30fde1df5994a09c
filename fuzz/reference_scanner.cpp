/*
 * Cuts the range into tags and text runs and reports them through the handlers. Token classifies
 * the piece at the current position and gives its end; ReferenceScanMarkup hands it to StartTag,
 * EndTag or Text and continues from that end. Nothing is remembered between pieces, so end tags
 * are not matched to start tags.
 */
#include "fuzz/reference_scanner.h"

namespace {

// The lead byte ranges of code page 932, tested whatever code page is set.
bool Lead(const char* p) {
    unsigned char b = static_cast<unsigned char>(*p);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool Space(const char* p) { return *p == 0x09 || *p == 0x0A || *p == 0x0D || *p == 0x20; }

// One step of the walk: over a marked byte and the byte after it, or over one byte.
const char* Step(const char* p, const char* end) { return Lead(p) && end - p > 2 ? p + 2 : Lead(p) ? end : p + 1; }

const char* Find(const char* p, const char* end, char byte) {
    for (; p < end; p = Step(p, end))
        if (*p == byte) return p;
    return end;
}

const char* FindSpace(const char* p, const char* end) {
    for (; p < end; p = Step(p, end))
        if (Space(p)) return p;
    return end;
}

const char* Skip(const char* p, const char* end) {
    while (p < end && Space(p)) ++p;
    return p < end ? p : end;
}

// Takes a name, an equals sign and a quoted value, with whitespace allowed around the sign.
// Anything else gives false, which ends the attributes of the whole tag: in b c='1' neither b nor
// c is reported.
bool Attribute(const char* s, const char* end, const char** nameBegin, const char** nameEnd,
               const char** valueBegin, const char** cursor) {
    const char* p = Skip(s, end);
    if (p == end) return false;
    const char* name = p;
    for (;;) {
        if (p == end) return false;
        if (*p == '=') {
            *nameEnd = p;
            break;
        }
        if (Space(p)) {
            *nameEnd = p;
            p = Skip(p, end);
            if (p < end && *p == '=') break;
            return false;
        }
        // Byte by byte, not by Step: an equals sign right after a marked byte still ends the name,
        // while Find passes over a quote there.
        ++p;
    }
    if (p == name) return false;
    p = Skip(p + 1, end);
    if (p == end) return false;
    char quote = *p;
    if (quote != '\'' && quote != '"') return false;
    *nameBegin = name;
    *valueBegin = p + 1;
    *cursor = Find(p + 1, end, quote);
    return *cursor < end;
}

void EndTag(const XmlHandlers* h, const char* begin, const char* end) {
    if (begin == end || !h->onEndTag) return;
    h->onEndTag(h->user, begin, static_cast<int>(FindSpace(begin, end) - begin));
}

void StartTag(const XmlHandlers* h, const char* begin, const char* end) {
    if (begin == end) return;
    const char* nameEnd = FindSpace(begin, end);
    if (h->onStartTag) h->onStartTag(h->user, begin, static_cast<int>(nameEnd - begin));
    if (h->onAttribute) {
        const char* s = nameEnd;
        const char *nb, *ne, *vb, *quote;
        while (Attribute(s, end, &nb, &ne, &vb, &quote)) {
            h->onAttribute(h->user, nb, static_cast<int>(ne - nb), vb, static_cast<int>(quote - vb));
            s = quote + 1;
        }
    }
    // Without a space before it the slash belongs to the name: br/ is reported with its slash at
    // both start and end.
    if (end[-1] == '/') EndTag(h, begin, nameEnd);
}

void Text(const XmlHandlers* h, const char* begin, const char* end) {
    if (h->onText && Skip(begin, end) != end) h->onText(h->user, begin, static_cast<int>(end - begin));
}

int Token(const char* p, const char* end, const char** next) {
    if (p >= end) return -1;
    if (*p == '<') {
        // Quotes are not considered, so a '>' inside an attribute value closes the tag.
        const char* q = Find(p, end, '>');
        if (q == end) {
            *next = p;
            return -2;
        }
        *next = q + 1;
        if (p[1] == '!' || p[1] == '?') return 1;
        return p[1] == '/' ? 4 : 3;
    }
    const char* q = Find(p, end, '<');
    if (q < end) {
        *next = q;
        return 2;
    }
    // Only text that runs to the end of the range gets here. In ab&cd the reference at offset 2
    // has no semicolon, so ab is reported and the next call gives n == p, ending the scan.
    for (const char* a = Find(p, end, '&'); a < end; a = Find(Find(a + 1, end, ';') + 1, end, '&')) {
        if (Find(a + 1, end, ';') == end) {
            *next = a;
            return 2;
        }
    }
    *next = end;
    return 2;
}

}  // namespace

int ReferenceScanMarkup(const XmlHandlers* h, const char* begin, const char* end, const char** next) {
    const char* p = begin;
    const char* n = nullptr;
    int rc = Token(p, end, &n);
    while (rc > 0) {
        if (rc == 2 && n == p) {
            // A text run at the end that begins with a reference the end cut off: the scan stops
            // there (this system's choice), with -2 also at the first byte.
            *next = p;
            return -2;
        }
        if (rc == 2) Text(h, p, n);
        if (rc == 3) StartTag(h, p + 1, n - 1);
        if (rc == 4) EndTag(h, p + 2, n - 1);
        p = n;
        rc = Token(p, end, &n);
    }
    // n is null only for an empty range, which leaves the caller's position untouched.
    if (n) *next = n;
    if (rc == -2 && n == begin) return 0;
    return rc;
}
