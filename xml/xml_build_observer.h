// The document build as a tool watches it: the builder's own steps, with each scanner event told
// to an observer together with what the builder did with it, what the scan itself finds, and the
// entity decoder telling where each decoded byte came from. kbkey check reads a file through these; the module never watches
// its build, and this code is not part of it.
#pragma once

#include "xml/entity_decoder.h"

#include <string>
#include <vector>

class XmlNode;
struct XmlAttribute;

// The bytes of the source that one byte of a decoded value or text stands for: offset from the
// start of the source, and length. A decoded reference stands for the bytes the decoder passed over
// (up to where it stopped), each byte of a double-byte character for the pair, and every other
// byte, an ampersand kept as it is included, for itself alone. Together the spans of a decoding
// cover the source from its start to where the decoder stopped (the length, or the first NUL).
struct XmlSourceSpan {
    unsigned offset;
    unsigned length;
};

// DecodeEntities, with spans[i] set to where byte i of the result came from (spans is replaced).
std::string DecodeEntities(const char* text, unsigned length, std::vector<XmlSourceSpan>& spans);

// What the builder did with an end tag.
enum class XmlEndTagEffect {
    ClosedElement,   // it named the current element, which it closed
    ClosedDocument,  // it named the root (an empty name): the document is closed, and the rest ignored
    NotCurrent,      // it does not name the current element, which stays open; it is ignored
    NoneOpen,        // no element is open, and it does not name the root; it is ignored
    AfterDocument,   // it comes after the document was closed and is ignored
};

// What a watched build tells its observer: each event of the scan after the builder has taken it,
// with the element it went to: the new element for a start tag, the current element for the
// others, null where the document was closed before (or, for a start tag, the element could not be
// allocated) and the event ignored. Names, values and texts are as the scanner reports them;
// attribute is the attribute as the element keeps it (valid during the call only), spans where each
// byte of the decoded value or text came from. onEnd comes last, with ScanMarkup's result and where the scan stopped (null for an
// empty range); there is no scan, and no onEnd, when the root cannot be allocated. A null handler
// is not called.
struct XmlBuildObserver {
    void* user;
    void (*onStartTag)(void* user, const char* name, int nameLength, XmlNode* element);
    void (*onAttribute)(void* user, const char* name, int nameLength, const char* value, int valueLength,
                        XmlNode* element, const XmlAttribute* attribute, const std::vector<XmlSourceSpan>& spans);
    void (*onEndTag)(void* user, const char* name, int nameLength, XmlNode* element, XmlEndTagEffect effect);
    void (*onText)(void* user, const char* text, int textLength, XmlNode* element,
                   const std::vector<XmlSourceSpan>& spans);
    void (*onEnd)(void* user, int result, const char* next);
    // What the scan itself finds (XmlScanWatch), each before the events of what it is about: every
    // tag from its less-than to its greater-than sign, the skipped "<!" and "<?" constructs
    // included, and each lead byte that the search for a tag's or a text's end pairs with the byte
    // after it.
    void (*onTag)(void* user, const char* lessThan, const char* greaterThan);
    void (*onLeadByte)(void* user, const char* leadByte);
};

// BuildXmlDocument, watched by observer: the same root, or null.
XmlNode* BuildXmlDocument(const char* begin, const char* end, const XmlBuildObserver& observer);
