// The scan of a binding-file check: the module's own scanner and builder make the tree, and
// wrappers around the builder's handlers note where each element, attribute and text came from
// and what the markup makes the module skip.
#include "tools/kbkey/check_parts.h"

#include "platform/win32.h"
#include "tools/kbkey/commands.h"
#include "xml/markup_scanner.h"
#include "xml/xml_builder.h"

#include <algorithm>
#include <cstring>

LineMap::LineMap(const char* begin, const char* end) {
    lineStarts_.push_back(0);
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!p) break;
        lineStarts_.push_back(static_cast<size_t>(p - begin) + 1);
    }
}

int LineMap::Line(size_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

int LineMap::Column(size_t offset) const {
    return static_cast<int>(offset - lineStarts_[static_cast<size_t>(Line(offset)) - 1]) + 1;
}

std::string LineOf(const LineMap& lines, size_t offset) {
    return "line " + std::to_string(lines.Line(offset));
}

const ScannedElement& ScannedDocument::At(const XmlNode* node) const {
    static const ScannedElement none;
    auto it = elements.find(node);
    return it == elements.end() ? none : it->second;
}

namespace {

std::string Bytes(const char* p, int length) { return std::string(p, static_cast<size_t>(length)); }

// A name as the tree keeps it: up to its first NUL.
std::string TreeName(const char* p, int length) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(length)));
    return std::string(p, nul ? static_cast<size_t>(nul - p) : static_cast<size_t>(length));
}

// The scan in progress: the builder the module would use, and what the wrappers keep track of.
struct ScanState {
    const char* begin;
    const char* end;
    const LineMap* lines;
    XmlBuilder builder;
    ScannedDocument* document;
    Findings* findings;
    // The start tag whose attributes are being reported: its name, where the attribute scan
    // stands, and its greater-than sign.
    bool inTag = false;
    const char* tagName = nullptr;
    const char* attributesFrom = nullptr;
    const char* tagEnd = nullptr;
    // The end tag that closed the document root, after which every event is ignored.
    size_t documentClosedAt = NoOffset;
    bool ignoredReported = false;

    size_t Offset(const char* p) const { return static_cast<size_t>(p - begin); }
};

// Once a start tag's attributes are over: whatever is left in the tag, but for the slash of a
// tag that closes itself, was not read as an attribute.
void FinishTag(ScanState& s) {
    if (!s.inTag) return;
    s.inTag = false;
    const char* rest = SkipWhitespace(s.attributesFrom, s.tagEnd);
    const char* last = s.tagEnd;
    if (last > rest && last[-1] == '/') --last;
    if (rest >= last) return;
    std::string message = "not read as an attribute, and nothing after it in this tag is read: an attribute is "
                          "NAME=\"VALUE\" or NAME='VALUE'";
    for (const char* p = rest; p < last; ++p) {
        if (LeadByteTable[static_cast<unsigned char>(*p)]) {
            message += "; the reader takes each byte from 0x81 to 0x9F and 0xE0 to 0xFC together with the "
                       "byte after it, so a quote or \">\" right after one is not seen";
            break;
        }
    }
    s.findings->Warning(s.Offset(rest), message);
}

// Every event after the document root was closed is ignored; the first one is reported.
bool IgnoredAfterClose(ScanState& s, const char* at) {
    if (!s.builder.stack.empty()) return false;
    if (!s.ignoredReported) {
        s.ignoredReported = true;
        s.findings->Error(s.Offset(at), "not read: the end tag at " + LineOf(*s.lines, s.documentClosedAt) +
                                            " has an empty name (a space after \"</\"), which closes the whole "
                                            "document, and the module reads nothing after it");
    }
    return true;
}

void OnStartTag(void* user, const char* name, int nameLength) {
    ScanState& s = *static_cast<ScanState*>(user);
    FinishTag(s);
    s.inTag = true;
    s.tagName = name;
    s.attributesFrom = name + nameLength;
    s.tagEnd = ScanToClass<XmlTagEnd>(name, s.end, s.end);  // where the scanner found the end of this tag
    if (IgnoredAfterClose(s, name - 1)) return;
    const size_t depth = s.builder.stack.size();
    BuildStartTag(&s.builder, name, nameLength);
    if (s.builder.stack.size() > depth) s.document->elements[s.builder.stack.back()].tag = s.Offset(name - 1);
}

void OnAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength) {
    ScanState& s = *static_cast<ScanState*>(user);
    s.attributesFrom = value + valueLength + 1;  // after the closing quote
    if (s.builder.stack.empty()) return;
    ScannedElement& element = s.document->elements[s.builder.stack.back()];
    const std::string key = TreeName(name, nameLength);
    auto it = element.attributes.find(key);
    const size_t earlier = it == element.attributes.end() ? NoOffset : it->second.name;
    element.attributes[key] = {s.Offset(name), s.Offset(value), static_cast<size_t>(valueLength), earlier};
    BuildAttribute(&s.builder, name, nameLength, value, valueLength);
}

void OnEndTag(void* user, const char* name, int nameLength) {
    ScanState& s = *static_cast<ScanState*>(user);
    const bool closesItself = s.inTag && name == s.tagName;
    FinishTag(s);
    const char* tag = closesItself ? name - 1 : name - 2;
    if (IgnoredAfterClose(s, tag)) return;
    XmlNode* current = s.builder.stack.back();
    const std::string& open = current->GetName();
    const size_t length = static_cast<size_t>(nameLength);
    const bool matches = open.size() == length && std::memcmp(open.data(), name, length) == 0;
    const std::string written = Quote("</" + Bytes(name, nameLength) + ">");
    if (matches) {
        if (current == s.document->root.get())
            s.documentClosedAt = s.Offset(tag);
        else
            s.document->elements[current].closed = true;
    } else if (current == s.document->root.get()) {
        s.findings->Warning(s.Offset(tag), "the end tag " + written + " closes no open element: it is ignored");
    } else {
        const ScannedElement& element = s.document->At(current);
        s.findings->Error(s.Offset(tag), "the end tag " + written + " does not match the open element " +
                                             Quote(open) + " (" + LineOf(*s.lines, element.tag) +
                                             "): it is ignored, and " + Quote(open) +
                                             " stays open, so what follows goes inside it");
    }
    BuildEndTag(&s.builder, name, nameLength);
}

void OnText(void* user, const char* text, int textLength) {
    ScanState& s = *static_cast<ScanState*>(user);
    FinishTag(s);
    if (IgnoredAfterClose(s, SkipWhitespace(text, text + textLength))) return;
    // A fixed lead byte takes the byte after it along, so a less-than sign right after one starts no tag.
    for (const char* p = text; p + 1 < text + textLength; ++p) {
        if (!LeadByteTable[static_cast<unsigned char>(*p)]) continue;
        if (p[1] == '<')
            s.findings->Warning(s.Offset(p), "the byte " + Quote(std::string(1, *p)) +
                                                 " hides the \"<\" after it, which starts no tag: the reader takes "
                                                 "each byte from 0x81 to 0x9F and 0xE0 to 0xFC together with the byte "
                                                 "after it");
        ++p;
    }
    ScannedElement& element = s.document->elements[s.builder.stack.back()];
    element.text = s.Offset(text);
    element.textLength = static_cast<size_t>(textLength);
    BuildText(&s.builder, text, textLength);
}

bool StartsWith(const char* p, const char* end, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// The constructs that the scanner skips, walked with its own token step: a comment ends at its
// first greater-than sign, and a CDATA section is skipped whole.
void CheckSkippedConstructs(const char* begin, const char* end, const LineMap& lines, Findings& findings) {
    const char* p = begin;
    const char* next = nullptr;
    for (int rc = NextMarkupToken(p, end, &next); rc > 0; rc = NextMarkupToken(p, end, &next)) {
        if (rc == XmlTokenText && next == p) break;
        const size_t at = static_cast<size_t>(p - begin);
        if (rc == XmlTokenSkipped && StartsWith(p, end, "<!--")) {
            const bool closedThere = next - p >= 7 && next[-2] == '-' && next[-3] == '-';
            if (!closedThere) {
                const size_t gt = static_cast<size_t>(next - 1 - begin);
                findings.Warning(at, "this comment ends at the first \">\" in it (" + LineOf(lines, gt) +
                                         ", column " + std::to_string(lines.Column(gt)) +
                                         "): what follows up to the next \"<\" is read as text");
            }
        } else if (rc == XmlTokenSkipped && StartsWith(p, end, "<![CDATA[")) {
            findings.Warning(at, "the module skips CDATA sections up to their first \">\": nothing in this one is read");
        }
        p = next;
    }
}

}  // namespace

ScannedDocument ScanDocument(const char* begin, const char* end, const LineMap& lines, Findings& findings) {
    ScannedDocument document;
    document.begin = begin;
    document.end = end;
    document.root.reset(new XmlNode());

    ScanState s;
    s.begin = begin;
    s.end = end;
    s.lines = &lines;
    s.document = &document;
    s.findings = &findings;
    s.builder.stack.push_back(document.root.get());
    const XmlHandlers handlers = {&s, OnStartTag, OnAttribute, OnEndTag, OnText};
    const char* next = nullptr;
    const int rc = ScanMarkup(&handlers, begin, end, &next);
    FinishTag(s);
    if (rc == 0) {
        document.root.reset();  // refused, as BuildXmlDocument refuses it
        document.elements.clear();
        return document;
    }
    if (rc == XmlTokenIncomplete && next != nullptr) {
        const size_t at = static_cast<size_t>(next - begin);
        if (*next == '<')
            findings.Error(at, "the file ends inside this tag (no \">\" follows): the module reads nothing from here on");
        else
            findings.Warning(at, "the file ends in a reference without \";\": the module reads nothing from here on");
    }
    CheckSkippedConstructs(begin, end, lines, findings);
    return document;
}

namespace {

struct Reference {
    char first;
    char second;  // 0: any byte
    char decoded;
    size_t advance;
    const char* written;
};

const Reference References[] = {
    {'a', 'm', '&', 5, "&amp;"}, {'a', 'p', '\'', 6, "&apos;"}, {'g', 0, '>', 4, "&gt;"},
    {'l', 0, '<', 4, "&lt;"},    {'q', 0, '"', 6, "&quot;"},
};

const char KnownReferences[] = "&amp; &lt; &gt; &quot; &apos;";

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An ampersand that the decoder keeps, followed by what looks like a reference ("&#60;", "&nbsp;").
size_t LooksLikeReference(const char* raw, size_t i, size_t n) {
    size_t j = i + 1;
    if (j < n && raw[j] == '#') ++j;
    const size_t nameStart = j;
    while (j < n && j - i <= 12 && IsAsciiAlnum(raw[j])) ++j;
    return j > nameStart && j < n && raw[j] == ';' ? j + 1 - i : 0;
}

}  // namespace

// The decoder's own steps (xml_builder.cpp), with the offset of every byte kept. The result is
// compared with DecodeEntities itself, so a decoder that goes another way costs only positions.
DecodedText DecodeAt(const ScannedDocument& document, size_t offset, size_t length, Findings* findings) {
    const char* raw = document.begin + offset;
    const char* nul = static_cast<const char*>(std::memchr(raw, '\0', length));
    const size_t n = nul ? static_cast<size_t>(nul - raw) : length;
    DecodedText d;
    d.text.reserve(n);
    d.from.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c != '&') {
            const size_t width = c >= 0x80 && IsDBCSLeadByte(c) && i + 1 < n ? 2 : 1;
            for (size_t k = 0; k < width; ++k) {
                d.text += raw[i + k];
                d.from.push_back(offset + i + k);
            }
            i += width;
            continue;
        }
        const char first = i + 1 < n ? raw[i + 1] : '\0';
        const char second = i + 2 < n ? raw[i + 2] : '\0';
        const Reference* reference = nullptr;
        for (const Reference& r : References)
            if (first == r.first && (r.second == 0 || second == r.second)) {
                reference = &r;
                break;
            }
        if (!reference) {
            d.text += '&';
            d.from.push_back(offset + i);
            const size_t written = findings ? LooksLikeReference(raw, i, n) : 0;
            if (written)
                findings->Warning(offset + i, Quote(std::string(raw + i, written)) +
                                                  " is not decoded: the module decodes only " + KnownReferences +
                                                  " and keeps this as written");
            i += 1;
            continue;
        }
        d.text += reference->decoded;
        d.from.push_back(offset + i);
        const size_t seen = std::min(reference->advance, n - i);
        const std::string written(raw + i, seen);
        if (findings && written != reference->written)
            findings->Warning(offset + i, "the module reads " + Quote(written) + " as " +
                                              Quote(std::string(1, reference->decoded)) + ": it decodes only " +
                                              KnownReferences + ", by their first letters");
        i += reference->advance;
    }
    const std::string decoded = DecodeEntities(raw, static_cast<unsigned>(length));
    if (decoded != d.text) {
        d.text = decoded;
        d.from.assign(decoded.size(), offset);
    }
    return d;
}
