// The document builder: the four scanner handlers that turn events into XmlNode elements through
// a stack of open elements, and the entity decoder for attribute values and text.
#pragma once

#include "xml/markup_scanner.h"

#include <deque>
#include <string>

class XmlNode;

// The open elements, innermost at the back. It does not own them: each belongs to its parent.
struct XmlBuilder {
    std::deque<XmlNode*> stack;
};

// The element that the builder's next event goes to: the innermost open one, or null once the
// stack is empty (every event is then ignored).
inline XmlNode* CurrentElement(const XmlBuilder& builder) {
    return builder.stack.empty() ? nullptr : builder.stack.back();
}

void BuildStartTag(void* builder, const char* name, int nameLength);
void BuildAttribute(void* builder, const char* name, int nameLength, const char* value, int valueLength);
void BuildEndTag(void* builder, const char* name, int nameLength);
void BuildText(void* builder, const char* text, int textLength);

// An XmlHandlers record with the four handlers above and builder as user.
XmlHandlers MakeBuilderHandlers(XmlBuilder* builder);

// text with the references amp, apos, gt, lt and quot decoded; length -1 means up to the NUL.
// Lead bytes of the system's code page (IsDBCSLeadByte) are copied with their trail byte unexamined.
std::string DecodeEntities(const char* text, unsigned length);
