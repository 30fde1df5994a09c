// The document builder: the four scanner handlers that turn events into XmlNode elements through
// a stack of open elements, and the entity decoder for attribute values and text.
#pragma once

#include "xml/markup_scanner.h"

#include <deque>
#include <string>
#include <vector>

class XmlNode;

// The open elements, innermost at the back. It does not own them: each belongs to its parent.
struct XmlBuilder {
    std::deque<XmlNode*> stack;
};

void BuildStartTag(void* builder, const char* name, int nameLength);
void BuildAttribute(void* builder, const char* name, int nameLength, const char* value, int valueLength);
void BuildEndTag(void* builder, const char* name, int nameLength);
void BuildText(void* builder, const char* text, int textLength);

// An XmlHandlers record with the four handlers above and builder as user.
XmlHandlers MakeBuilderHandlers(XmlBuilder* builder);

// text with the references amp, apos, gt, lt and quot decoded; length -1 means up to the NUL.
// Lead bytes of the system's code page (IsDBCSLeadByte) are copied with their trail byte unexamined.
std::string DecodeEntities(const char* text, unsigned length);

// The bytes of the source that one byte of a decoded value or text stands for: offset from the
// start of the source, and length. A decoded reference stands for the bytes the decoder passed over
// (up to where it stopped), each byte of a double-byte character for the pair, and every other
// byte, an ampersand kept as it is included, for itself alone. Together the spans of a decoding
// cover the source from its start to where the decoder stopped (the length, or the first NUL).
struct XmlSourceSpan {
    unsigned offset;
    unsigned length;
};

// The same decoding, with spans[i] set to where byte i of the result came from (spans is replaced).
std::string DecodeEntities(const char* text, unsigned length, std::vector<XmlSourceSpan>& spans);

// The five references of XML as it writes them, and the byte each stands for. After an ampersand
// the decoder takes the first chosenBy bytes to choose one of these (in this order), and passes
// over as many bytes as the reference has, whatever they are; an ampersand that none matches is
// kept as it is.
struct XmlReference {
    const char* written;
    char decoded;
    unsigned char chosenBy;
};
const int XmlReferenceCount = 5;
extern const XmlReference XmlReferences[XmlReferenceCount];

// What the builder did with an end tag.
enum class XmlEndTagEffect {
    ClosedElement,   // it named the current element, which it closed
    ClosedDocument,  // it named the root (an empty name): the document is closed, and the rest ignored
    NotCurrent,      // it does not name the current element, which stays open; it is ignored
    NoneOpen,        // no element is open, and it does not name the root; it is ignored
    AfterDocument,   // it comes after the document was closed and is ignored
};

// What a build tells a tool that watches it (the module passes none): each event of the scan after
// the builder has taken it, with the element it went to: the new element for a start tag, the
// current element for the others, null where the document was closed before (or, for a start tag,
// the element could not be allocated) and the event ignored. Names, values and texts are as the
// scanner reports them; key is the attribute's name as the element keeps it, spans where each
// byte of the decoded value or text came from. onEnd comes last, with ScanMarkup's result and where
// the scan stopped (null for an empty range); there is no scan, and no onEnd, when the root cannot
// be allocated. A null handler is not called.
struct XmlBuildObserver {
    void* user;
    void (*onStartTag)(void* user, const char* name, int nameLength, XmlNode* element);
    void (*onAttribute)(void* user, const char* name, int nameLength, const char* value, int valueLength,
                        XmlNode* element, const std::string* key, const std::vector<XmlSourceSpan>& spans);
    void (*onEndTag)(void* user, const char* name, int nameLength, XmlNode* element, XmlEndTagEffect effect);
    void (*onText)(void* user, const char* text, int textLength, XmlNode* element,
                   const std::vector<XmlSourceSpan>& spans);
    void (*onEnd)(void* user, int result, const char* next);
};

// A builder whose events an observer watches; the spans are its room for each decoding.
struct XmlObservedBuilder {
    XmlBuilder builder;
    const XmlBuildObserver* observer;
    std::vector<XmlSourceSpan> spans;
};

// An XmlHandlers record that builds on observed->builder and reports to observed->observer.
XmlHandlers MakeObservedBuilderHandlers(XmlObservedBuilder* observed);
