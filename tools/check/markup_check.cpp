// The check of the markup: the module's builder makes the tree, and its observer's handlers here
// note where each element, attribute and text came from and, from what the scan itself reports
// (its tags and the lead bytes it pairs), what the markup makes the reader skip.
#include "tools/check/markup_check.h"

#include "tools/check/quote.h"
#include "xml/markup_scanner.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

const ElementSource& DocumentSource::At(const XmlNode* node) const {
    static const ElementSource none;
    auto it = elements.find(node);
    return it == elements.end() ? none : it->second;
}

DecodedText DocumentSource::Value(const XmlNode* node, const char* name, Findings& findings) const {
    const ElementSource& element = At(node);
    auto it = element.attributes.find(name);
    if (it == element.attributes.end()) return DecodedText();
    return CheckDecoded(begin, it->second.value, node->GetAttribute(name), it->second.spans, findings);
}

DecodedText DocumentSource::Text(const XmlNode* node, Findings& findings) const {
    const ElementSource& element = At(node);
    if (element.text == NoOffset) return DecodedText();
    return CheckDecoded(begin, element.text, node->GetText(), element.textSpans, findings);
}

size_t DocumentSource::ValueOffset(const XmlNode* node, const char* name) const {
    const ElementSource& element = At(node);
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? element.tag : it->second.value;
}

size_t DocumentSource::TextOffset(const XmlNode* node) const {
    const ElementSource& element = At(node);
    const char* text = begin + element.text;
    return static_cast<size_t>(SkipWhitespace(text, text + element.textLength) - begin);
}

namespace {

std::string Bytes(const char* p, int length) { return std::string(p, static_cast<size_t>(length)); }

// The build in progress: the document and what the handlers keep track of.
struct MarkupCheck {
    DocumentSource* document;
    const LineMap* lines;
    Findings* findings;
    // The start tag whose attributes are being reported: its name, where the attribute scan
    // stands, and its greater-than sign, as the scan found it.
    bool inTag = false;
    const char* tagName = nullptr;
    const char* attributesFrom = nullptr;
    const char* tagEnd = nullptr;
    // The greater-than sign of the tag that the scan found last.
    const char* lastTagEnd = nullptr;
    // Every lead byte that the scan paired with the byte after it in a tag or a text, in order.
    std::vector<const char*> leadBytes;
    // The end tag that closed the document root, after which every event is ignored.
    size_t documentClosedAt = NoOffset;
    bool ignoredReported = false;
    // The elements that an ignored end tag said stay open, and the names of the ignored end tags.
    std::unordered_set<const XmlNode*> saidOpen;
    std::set<std::string> ignoredEndTags;
    // The first element of the file, which the first start tag makes: a top-level one.
    const XmlNode* firstElement = nullptr;

    size_t Offset(const char* p) const { return static_cast<size_t>(p - document->begin); }

    // The lead bytes that the scan paired in [from, to), in order.
    std::pair<std::vector<const char*>::const_iterator, std::vector<const char*>::const_iterator> LeadBytesIn(
        const char* from, const char* to) const {
        return {std::lower_bound(leadBytes.begin(), leadBytes.end(), from),
                std::lower_bound(leadBytes.begin(), leadBytes.end(), to)};
    }
};

MarkupCheck& Check(void* user) { return *static_cast<MarkupCheck*>(user); }

// Once a start tag's attributes are over: whatever is left in the tag, but for the slash of a
// tag that closes itself, was not read as an attribute.
void FinishTag(MarkupCheck& s) {
    if (!s.inTag) return;
    s.inTag = false;
    const char* rest = SkipWhitespace(s.attributesFrom, s.tagEnd);
    const char* last = s.tagEnd;
    if (last > rest && last[-1] == '/') --last;
    if (rest >= last) return;
    std::string message = "not read as an attribute, and nothing after it in this tag is read: an attribute is "
                          "NAME=\"VALUE\" or NAME='VALUE'";
    // Every lead byte of the rest is one that the scan paired: what comes before the rest of a tag
    // (whitespace, a closing quote, the end of the name) never ends in a lead byte.
    const auto leads = s.LeadBytesIn(rest, last);
    if (leads.first != leads.second)
        message += "; the reader takes each byte from 0x81 to 0x9F and 0xE0 to 0xFC together with the "
                   "byte after it, so a quote or \">\" right after one is not seen";
    s.findings->Warning(s.Offset(rest), message);
}

// An event that the builder ignored because the document root was closed before it; the first
// one is reported.
void ReportAfterClose(MarkupCheck& s, const char* at) {
    if (s.ignoredReported) return;
    s.ignoredReported = true;
    s.findings->Error(s.Offset(at), "not read: the end tag at " + LineOf(*s.lines, s.documentClosedAt) +
                                        " has an empty name (a space after \"</\"), which closes the whole "
                                        "document, and the module reads nothing after it");
}

bool DocumentClosed(const MarkupCheck& s) { return s.documentClosedAt != NoOffset; }

void OnStartTag(void* user, const char* name, int nameLength, XmlNode* element) {
    MarkupCheck& s = Check(user);
    FinishTag(s);
    s.inTag = true;
    s.tagName = name;
    s.attributesFrom = name + nameLength;
    // Where the scan found the end of this tag, just before it reported the tag.
    s.tagEnd = s.lastTagEnd;
    if (element != nullptr && s.firstElement == nullptr) s.firstElement = element;
    if (element != nullptr)
        s.document->elements[element].tag = s.Offset(name - 1);
    else if (DocumentClosed(s))
        ReportAfterClose(s, name - 1);
}

void OnAttribute(void* user, const char* name, int, const char* value, int valueLength, XmlNode* element,
                 const XmlAttribute* attribute, const std::vector<XmlSourceSpan>& spans) {
    MarkupCheck& s = Check(user);
    s.attributesFrom = value + valueLength + 1;  // after the closing quote
    if (element == nullptr || attribute == nullptr) return;
    std::map<std::string, AttributeSource>& attributes = s.document->elements[element].attributes;
    const std::string key(attribute->Name());
    auto it = attributes.find(key);
    const size_t earlier = it == attributes.end() ? NoOffset : it->second.name;
    attributes[key] = AttributeSource{s.Offset(name), s.Offset(value), spans, earlier};
}

void OnEndTag(void* user, const char* name, int nameLength, XmlNode* element, XmlEndTagEffect effect) {
    MarkupCheck& s = Check(user);
    const bool closesItself = s.inTag && name == s.tagName;
    FinishTag(s);
    const char* tag = closesItself ? name - 1 : name - 2;
    const std::string written = Quote("</" + Bytes(name, nameLength) + ">");
    switch (effect) {
    case XmlEndTagEffect::ClosedElement:
        s.document->elements[element].closed = true;
        break;
    case XmlEndTagEffect::ClosedDocument:
        s.documentClosedAt = s.Offset(tag);
        break;
    case XmlEndTagEffect::NoneOpen:
        s.findings->Warning(s.Offset(tag), "the end tag " + written + " closes no open element: it is ignored");
        break;
    case XmlEndTagEffect::NotCurrent: {
        s.saidOpen.insert(element);
        s.ignoredEndTags.insert(Bytes(name, nameLength));
        const std::string open(element->GetName());
        s.findings->Error(s.Offset(tag), "the end tag " + written + " does not match the open element " +
                                             Quote(open) + " (" + LineOf(*s.lines, s.document->At(element).tag) +
                                             "): it is ignored, and " + Quote(open) +
                                             " stays open, so what follows goes inside it");
        break;
    }
    case XmlEndTagEffect::AfterDocument:
        ReportAfterClose(s, tag);
        break;
    }
}

void OnText(void* user, const char* text, int textLength, XmlNode* element, const std::vector<XmlSourceSpan>& spans) {
    MarkupCheck& s = Check(user);
    FinishTag(s);
    if (element == nullptr) {
        ReportAfterClose(s, SkipWhitespace(text, text + textLength));
        return;
    }
    // A lead byte takes the byte after it along, so a less-than sign right after one starts no tag.
    const char* const textEnd = text + textLength;
    const auto leads = s.LeadBytesIn(text, textEnd);
    for (auto it = leads.first; it != leads.second; ++it) {
        const char* p = *it;
        if (p + 1 < textEnd && p[1] == '<')
            s.findings->Warning(s.Offset(p), "the byte " + Quote(std::string(1, *p)) +
                                                 " hides the \"<\" after it, which starts no tag: the reader takes "
                                                 "each byte from 0x81 to 0x9F and 0xE0 to 0xFC together with the byte "
                                                 "after it");
    }
    ElementSource& source = s.document->elements[element];
    source.text = s.Offset(text);
    source.textLength = static_cast<size_t>(textLength);
    source.textSpans = spans;
}

// Elements that the file leaves open: the reader takes them as closed at its end, an XML reader
// refuses the file. Not said again of an element whose own end tag was ignored, or that an
// ignored end tag already said stays open. The first top-level element, which holds the bindings,
// left open means that the file may be cut off before its end (a save still being written, a copy
// that stopped): that is an error, and the document is marked so that a host never applies it.
void ReportLeftOpen(MarkupCheck& s) {
    const XmlNode* bindingRoot = s.firstElement;
    for (const auto& e : s.document->elements) {
        // An end tag of its name that was ignored (one misspelt inside it) is an error of its own:
        // the file went on to its end.
        if (e.first == bindingRoot && e.second.tag != NoOffset && !e.second.closed &&
            s.ignoredEndTags.count(std::string(e.first->GetName())) == 0)
            s.document->cutOff = true;
        if (e.second.tag == NoOffset || e.second.closed || s.saidOpen.count(e.first) != 0 ||
            s.ignoredEndTags.count(std::string(e.first->GetName())) != 0)
            continue;  // the root, or said before
        const std::string open(e.first->GetName());
        const std::string name = Quote(open);
        const std::string what = "the file ends with " + name + " still open (no " + Quote("</" + open + ">") +
                                 " closes it)";
        if (e.first == bindingRoot)
            s.findings->Error(e.second.tag, what + ": the file looks cut off before its end, so keybind's hosts "
                                                   "do not apply it");
        else
            s.findings->Warning(e.second.tag, what + ": the module reads it all the same, but an editor or "
                                                     "another XML reader would not");
    }
}

void OnEnd(void* user, int result, const char* next) {
    MarkupCheck& s = Check(user);
    FinishTag(s);
    if (result == XmlTokenEnd) {
        ReportLeftOpen(s);
    } else if (result == XmlTokenIncomplete && next != nullptr) {
        s.document->cutOff = true;
        if (*next == '<')
            s.findings->Error(s.Offset(next), "the file ends inside this tag (no \">\" follows): the module reads "
                                              "nothing from here on");
        else
            s.findings->Warning(s.Offset(next), "the file ends in a reference without \";\": the module reads "
                                                "nothing from here on");
    }
}

bool StartsWith(const char* p, const char* end, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// A tag as the scan found it. The constructs that it skips: a comment ends at its first
// greater-than sign, and a CDATA section is skipped whole.
void OnTag(void* user, const char* lessThan, const char* greaterThan) {
    MarkupCheck& s = Check(user);
    s.lastTagEnd = greaterThan;
    const char* next = greaterThan + 1;
    const size_t at = s.Offset(lessThan);
    if (StartsWith(lessThan, next, "<!--")) {
        const bool closedThere = next - lessThan >= 7 && next[-2] == '-' && next[-3] == '-';
        if (!closedThere) {
            const size_t gt = s.Offset(greaterThan);
            s.findings->Warning(at, "this comment ends at the first \">\" in it (" + LineOf(*s.lines, gt) +
                                        ", column " + std::to_string(s.lines->Column(gt)) +
                                        "): what follows up to the next \"<\" is read as text");
        }
    } else if (StartsWith(lessThan, next, "<![CDATA[")) {
        s.findings->Warning(at, "the module skips CDATA sections up to their first \">\": nothing in this one is read");
    }
}

// A text that the end of the file cuts short is searched again from the cut, which tells its lead
// bytes again: each is kept once, in order.
void OnLeadByte(void* user, const char* leadByte) {
    std::vector<const char*>& leads = Check(user).leadBytes;
    if (leads.empty() || leadByte > leads.back()) leads.push_back(leadByte);
}

}  // namespace

DocumentSource ReadDocument(const char* begin, const char* end, const LineMap& lines, Findings& findings) {
    DocumentSource document;
    document.begin = begin;
    document.end = end;
    MarkupCheck s;
    s.document = &document;
    s.lines = &lines;
    s.findings = &findings;
    const XmlBuildObserver observer = {&s, OnStartTag, OnAttribute, OnEndTag, OnText, OnEnd, OnTag, OnLeadByte};
    document.root.reset(BuildXmlDocument(begin, end, observer));
    if (!document.root) document.elements.clear();
    return document;
}
