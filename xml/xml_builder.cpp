// The document builder and the entity decoder.
#include "xml/xml_builder.h"

#include "xml/entity_decoder.h"
#include "xml/xml_node.h"

namespace {

// The cast holds only if the pointer was an XmlBuilder, so the watched handlers pass their builder
// member here, not their own user pointer.
XmlNode* Current(void* builder) { return CurrentElement(*static_cast<XmlBuilder*>(builder)); }

// An attribute value or a text as the tree keeps it: decoded, in the document's arena.
const char* Decoded(XmlNode* current, const char* bytes, int byteLength, size_t* length) {
    entity_decoder::NoSpans none;
    return DecodeEntitiesIntoArena(current->DocumentArena(), bytes, static_cast<size_t>(byteLength), none, length);
}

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
    size_t length = 0;
    const char* decoded = Decoded(current, value, valueLength, &length);
    current->SetArenaAttribute(name, static_cast<size_t>(nameLength), decoded, length);
}

void BuildEndTag(void* builder, const char* name, int nameLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    // Only the current element can be closed; any other end tag is ignored.
    if (XmlSameName(current->GetName(), std::string_view(name, static_cast<size_t>(nameLength))))
        static_cast<XmlBuilder*>(builder)->stack.pop_back();
}

void BuildText(void* builder, const char* text, int textLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    size_t length = 0;
    const char* decoded = Decoded(current, text, textLength, &length);
    current->SetArenaText(decoded, length);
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
