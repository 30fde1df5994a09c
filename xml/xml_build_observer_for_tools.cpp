// The watched build: the builder's handlers wrapped in handlers that report each event, and the
// decoder's spans kept in a list.
#include "xml/xml_build_observer.h"

#include "xml/xml_builder.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

namespace {

// Appends the spans of a decoding to a list: each copied byte for itself, both bytes of a
// double-byte character for the pair, each reference whole.
struct SpanList {
    std::vector<XmlSourceSpan>& spans;
    void Copied(size_t offset, size_t count) {
        for (size_t k = 0; k < count; ++k) spans.push_back(XmlSourceSpan{static_cast<unsigned>(offset + k), 1});
    }
    void Pair(size_t offset) {
        spans.push_back(XmlSourceSpan{static_cast<unsigned>(offset), 2});
        spans.push_back(XmlSourceSpan{static_cast<unsigned>(offset), 2});
    }
    void Decoded(size_t offset, size_t length) {
        spans.push_back(XmlSourceSpan{static_cast<unsigned>(offset), static_cast<unsigned>(length)});
    }
};

// A builder whose events an observer watches; spans is its room for each decoding.
struct ObservedBuilder {
    XmlBuilder builder;
    const XmlBuildObserver* observer;
    std::vector<XmlSourceSpan> spans;

    XmlNode* Current() const { return CurrentElement(builder); }
};

ObservedBuilder& Observed(void* user) { return *static_cast<ObservedBuilder*>(user); }

void ObserveStartTag(void* user, const char* name, int nameLength) {
    ObservedBuilder& o = Observed(user);
    const size_t depth = o.builder.stack.size();
    BuildStartTag(&o.builder, name, nameLength);
    XmlNode* element = o.builder.stack.size() > depth ? o.builder.stack.back() : nullptr;
    if (o.observer->onStartTag) o.observer->onStartTag(o.observer->user, name, nameLength, element);
}

// BuildAttribute, with the spans of the value's decoding kept.
void ObserveAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength) {
    ObservedBuilder& o = Observed(user);
    o.spans.clear();
    XmlNode* element = o.Current();
    const XmlAttribute* attribute = nullptr;
    if (element) {
        SpanList spans{o.spans};
        size_t length = 0;
        const char* decoded = DecodeEntitiesIntoArena(element->DocumentArena(), value,
                                                      static_cast<size_t>(valueLength), spans, &length);
        attribute = element->SetArenaAttribute(name, static_cast<size_t>(nameLength), decoded, length);
    }
    if (o.observer->onAttribute)
        o.observer->onAttribute(o.observer->user, name, nameLength, value, valueLength, element, attribute, o.spans);
}

void ObserveEndTag(void* user, const char* name, int nameLength) {
    ObservedBuilder& o = Observed(user);
    XmlNode* current = o.Current();
    const size_t depth = o.builder.stack.size();
    BuildEndTag(&o.builder, name, nameLength);
    XmlEndTagEffect effect = XmlEndTagEffect::ClosedElement;
    if (current == nullptr)
        effect = XmlEndTagEffect::AfterDocument;
    else if (o.builder.stack.empty())
        effect = XmlEndTagEffect::ClosedDocument;
    else if (o.builder.stack.size() == depth)
        effect = depth == 1 ? XmlEndTagEffect::NoneOpen : XmlEndTagEffect::NotCurrent;
    if (o.observer->onEndTag) o.observer->onEndTag(o.observer->user, name, nameLength, current, effect);
}

// BuildText, with the spans of the text's decoding kept.
void ObserveText(void* user, const char* text, int textLength) {
    ObservedBuilder& o = Observed(user);
    o.spans.clear();
    XmlNode* element = o.Current();
    if (element) {
        SpanList spans{o.spans};
        size_t length = 0;
        const char* decoded = DecodeEntitiesIntoArena(element->DocumentArena(), text,
                                                      static_cast<size_t>(textLength), spans, &length);
        element->SetArenaText(decoded, length);
    }
    if (o.observer->onText) o.observer->onText(o.observer->user, text, textLength, element, o.spans);
}

}  // namespace

std::string DecodeEntities(const char* text, unsigned length, std::vector<XmlSourceSpan>& spans) {
    spans.clear();
    SpanList list{spans};
    return DecodeEntitiesWith(text, length, list);
}

XmlNode* BuildXmlDocument(const char* begin, const char* end, const XmlBuildObserver& observer) {
    ObservedBuilder observed;
    observed.observer = &observer;
    XmlHandlers handlers{&observed, ObserveStartTag, ObserveAttribute, ObserveEndTag, ObserveText};
    const XmlScanWatch watch{observer.user, observer.onTag, observer.onLeadByte};
    const auto scan = [&handlers, &watch, begin, end](const char** stop) {
        return ScanMarkupWatched(&handlers, watch, begin, end, stop);
    };
    // ScanMarkup answers -2, -1 or 0; 1 stands for no scan, when the root cannot be allocated.
    int result = 1;
    const char* next = nullptr;
    XmlNode* root = BuildXmlDocumentWith(observed.builder, scan, &result, &next);
    if (result != 1 && observer.onEnd) observer.onEnd(observer.user, result, next);
    return root;
}
