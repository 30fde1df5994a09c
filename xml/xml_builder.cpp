// The document builder and the entity decoder.
#include "xml/xml_builder.h"

#include "xml/entity_decoder.h"
#include "xml/xml_node.h"

#include <cstring>

namespace {

// The cast holds only if the pointer was an XmlBuilder, so the watched handlers pass their builder
// member here, not their own user pointer.
XmlNode* Current(void* builder) { return CurrentElement(*static_cast<XmlBuilder*>(builder)); }

}  // namespace

void BuildStartTag(void* builder, const char* name, int nameLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    XmlNode* child = current->AddChild(name, static_cast<size_t>(nameLength));
    // Pushing only a non-null child keeps null off the stack, so a null current element can only
    // mean that the stack is empty.
    if (child) static_cast<XmlBuilder*>(builder)->stack.push_back(child);
}

void BuildAttribute(void* builder, const char* name, int nameLength, const char* value, int valueLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    current->SetAttribute(name, static_cast<size_t>(nameLength),
                          DecodeEntities(value, static_cast<unsigned>(valueLength)));
}

void BuildEndTag(void* builder, const char* name, int nameLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    // Only the current element can be closed; any other end tag is ignored.
    const std::string& currentName = current->GetName();
    const size_t length = static_cast<size_t>(nameLength);
    // Lengths are compared first because name has no terminating NUL; the match is byte for byte.
    // With a open and b inside it, an end tag for a changes nothing, while one for b pops b and
    // makes a current again.
    if (currentName.size() == length && std::memcmp(currentName.data(), name, length) == 0)
        static_cast<XmlBuilder*>(builder)->stack.pop_back();
}

void BuildText(void* builder, const char* text, int textLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    current->SetText(DecodeEntities(text, static_cast<unsigned>(textLength)));
}

// The record keeps the pointer itself, so builder must outlive the scan.
XmlHandlers MakeBuilderHandlers(XmlBuilder* builder) {
    XmlHandlers handlers;
    handlers.user = builder;
    handlers.onStartTag = BuildStartTag;
    handlers.onAttribute = BuildAttribute;
    handlers.onEndTag = BuildEndTag;
    handlers.onText = BuildText;
    return handlers;
}

// The watched build runs the same DecodeEntitiesWith with a span list, so a decoding change there
// reaches both builds.
std::string DecodeEntities(const char* text, unsigned length) {
    entity_decoder::NoSpans none;
    return DecodeEntitiesWith(text, length, none);
}
