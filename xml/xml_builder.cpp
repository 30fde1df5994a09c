// The document builder and the entity decoder.
#include "xml/xml_builder.h"

#include "platform/win32.h"
#include "xml/xml_node.h"

#include <cstdint>
#include <cstring>

namespace {

// The current element, or null once the stack is empty (every event is then ignored).
XmlNode* Current(void* builder) {
    XmlBuilder* b = static_cast<XmlBuilder*>(builder);
    return b->stack.empty() ? nullptr : b->stack.back();
}

}  // namespace

void BuildStartTag(void* builder, const char* name, int nameLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    XmlNode* child = current->AddChild(name, static_cast<size_t>(nameLength));
    if (child) static_cast<XmlBuilder*>(builder)->stack.push_back(child);
}

void BuildEndTag(void* builder, const char* name, int nameLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    // Only the current element can be closed; any other end tag is ignored.
    const std::string& currentName = current->GetName();
    const size_t length = static_cast<size_t>(nameLength);
    if (currentName.size() == length && std::memcmp(currentName.data(), name, length) == 0)
        static_cast<XmlBuilder*>(builder)->stack.pop_back();
}

XmlHandlers MakeBuilderHandlers(XmlBuilder* builder) {
    XmlHandlers handlers;
    handlers.user = builder;
    handlers.onStartTag = BuildStartTag;
    handlers.onAttribute = BuildAttribute;
    handlers.onEndTag = BuildEndTag;
    handlers.onText = BuildText;
    return handlers;
}

namespace {

// Bytes that the decoder copies as they are, without a second look: all but the ampersand, the
// NUL and the bytes from 0x80 up. Lead bytes of every ANSI code page lie from 0x81 up, so
// IsDBCSLeadByte is asked only about bytes from 0x80 up.
struct PlainBytes {
    bool plain[256];
};

constexpr PlainBytes MakePlainBytes() {
    PlainBytes t{};
    for (unsigned b = 0; b < 256; ++b) t.plain[b] = b != '&' && b != 0 && b < 0x80;
    return t;
}

constexpr PlainBytes Plain = MakePlainBytes();

inline bool IsPlain(char c) { return Plain.plain[static_cast<unsigned char>(c)]; }

// Nonzero when one of the eight bytes of word is an ampersand, a NUL or from 0x80 up. (A flag can
// also stand on a plain byte above a flagged one, never on a group without a flagged byte.)
inline uint64_t SpecialBytes(uint64_t word) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    const uint64_t x = word ^ (ones * static_cast<unsigned char>('&'));
    return (((word - ones) & ~word) | ((x - ones) & ~x) | word) & highs;
}

inline uint64_t Load8(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline uint64_t Load4(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// How many of the first length bytes are plain. Eight bytes at a time are taken whole when none
// is an ampersand, a NUL or from 0x80 up. The last group, short of eight, is tested as the eight
// bytes that end the input (those before it are already known plain), and an input of four to
// seven bytes as the four that begin it and the four that end it: when they are all plain, so is
// the whole input. Only where a test fails are the bytes counted one by one.
size_t PlainPrefix(const char* text, size_t length) {
    size_t i = 0;
    if (length >= 8) {
        while (length - i >= 8) {
            if (SpecialBytes(Load8(text + i)) != 0) break;
            i += 8;
        }
        if (i == length || (length - i < 8 && SpecialBytes(Load8(text + length - 8)) == 0)) return length;
    } else if (length >= 4) {
        // The four-byte loads are widened with zero bytes above them, which would count as NULs:
        // the flags of the upper four bytes are not looked at.
        const uint64_t low = 0x80808080ull;
        if ((SpecialBytes(Load4(text)) & low) == 0 && (SpecialBytes(Load4(text + length - 4)) & low) == 0)
            return length;
    }
    while (i < length && IsPlain(text[i])) ++i;
    return i;
}

// Does nothing: the spans of a decoding that nobody asks for. Only such a decoding tests a value
// for bytes to decode before it walks it, so that the test stays in line on the module's path.
struct NoSpans {
    static constexpr bool testsWholeValue = true;
    void Copied(size_t, size_t) {}
    void Pair(size_t) {}
    void Decoded(size_t, size_t) {}
};

// Appends the spans of a decoding to a list: each copied byte for itself, both bytes of a
// double-byte character for the pair, each reference whole.
struct SpanList {
    static constexpr bool testsWholeValue = false;
    std::vector<XmlSourceSpan>* spans;
    void Copied(size_t offset, size_t count) {
        for (size_t k = 0; k < count; ++k)
            spans->push_back(XmlSourceSpan{static_cast<unsigned>(offset + k), 1});
    }
    void Pair(size_t offset) {
        spans->push_back(XmlSourceSpan{static_cast<unsigned>(offset), 2});
        spans->push_back(XmlSourceSpan{static_cast<unsigned>(offset), 2});
    }
    void Decoded(size_t offset, size_t length) {
        spans->push_back(XmlSourceSpan{static_cast<unsigned>(offset), static_cast<unsigned>(length)});
    }
};

// The reference that the two bytes after an ampersand choose, or null.
const XmlReference* ChooseReference(const char (&after)[2]) {
    for (const XmlReference& r : XmlReferences)
        if (std::memcmp(r.written + 1, after, r.chosenBy) == 0) return &r;
    return nullptr;
}

// The bytes after an ampersand choose the reference and its fixed advance (the rest of the
// reference, semicolon included, is passed over unseen); an ampersand that no reference matches
// is kept as it is and decoding goes on with the byte after it, so "AT&T" and "&#65;" come through
// whole. A lead byte that is the last byte is copied alone. Each byte of the result is told to
// spans with the bytes it came from.
template <class Spans>
std::string Decode(const char* text, unsigned length, Spans spans) {
    // Most values and texts hold nothing to decode: they are copied whole.
    size_t i = 0;
    if constexpr (Spans::testsWholeValue) {
        if (length == static_cast<unsigned>(-1)) {
            while (IsPlain(text[i])) ++i;
            if (text[i] == '\0') return std::string(text, i);
        } else {
            i = PlainPrefix(text, length);
            if (i == length) return std::string(text, i);
        }
    }

    size_t n;
    if (length == static_cast<unsigned>(-1)) {
        n = i + std::strlen(text + i);
    } else {
        const void* nul = std::memchr(text + i, '\0', length - i);
        n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
    }

    std::string out;
    out.reserve(n);
    out.append(text, i);
    spans.Copied(0, i);
    while (i < n) {
        size_t run = i;
        while (run < n && IsPlain(text[run])) ++run;
        out.append(text + i, run - i);
        spans.Copied(i, run - i);
        i = run;
        if (i >= n) break;

        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '&') {
            if (IsDBCSLeadByte(c) && i + 1 < n) {
                out.append(text + i, 2);
                spans.Pair(i);
                i += 2;
            } else {
                out += static_cast<char>(c);
                spans.Copied(i, 1);
                i += 1;
            }
            continue;
        }

        const char after[2] = {i + 1 < n ? text[i + 1] : '\0', i + 2 < n ? text[i + 2] : '\0'};
        const XmlReference* reference = ChooseReference(after);
        if (reference == nullptr) {
            out += '&';
            spans.Copied(i, 1);
            i += 1;
            continue;
        }
        out += reference->decoded;
        const size_t advance = std::strlen(reference->written);
        spans.Decoded(i, advance < n - i ? advance : n - i);
        i += advance;
    }
    return out;
}

// The builder's steps for an attribute and a text, with the decoder's spans given to spans.
template <class Spans>
void SetAttributeOf(void* builder, const char* name, int nameLength, const char* value, int valueLength,
                    Spans spans) {
    XmlNode* current = Current(builder);
    if (!current) return;
    current->SetAttribute(name, static_cast<size_t>(nameLength), Decode(value, static_cast<unsigned>(valueLength), spans));
}

template <class Spans>
void SetTextOf(void* builder, const char* text, int textLength, Spans spans) {
    XmlNode* current = Current(builder);
    if (!current) return;
    current->SetText(Decode(text, static_cast<unsigned>(textLength), spans));
}

}  // namespace

const XmlReference XmlReferences[XmlReferenceCount] = {
    {"&amp;", '&', 2}, {"&lt;", '<', 1}, {"&gt;", '>', 1}, {"&quot;", '"', 1}, {"&apos;", '\'', 2},
};

std::string DecodeEntities(const char* text, unsigned length) { return Decode(text, length, NoSpans()); }

std::string DecodeEntities(const char* text, unsigned length, std::vector<XmlSourceSpan>& spans) {
    spans.clear();
    return Decode(text, length, SpanList{&spans});
}

void BuildAttribute(void* builder, const char* name, int nameLength, const char* value, int valueLength) {
    SetAttributeOf(builder, name, nameLength, value, valueLength, NoSpans());
}

void BuildText(void* builder, const char* text, int textLength) { SetTextOf(builder, text, textLength, NoSpans()); }

namespace {

// The observed builder's handlers: each takes the event as the builder does, then reports it.
XmlObservedBuilder& Observed(void* user) { return *static_cast<XmlObservedBuilder*>(user); }

void ObserveStartTag(void* user, const char* name, int nameLength) {
    XmlObservedBuilder& o = Observed(user);
    const size_t depth = o.builder.stack.size();
    BuildStartTag(&o.builder, name, nameLength);
    XmlNode* element = o.builder.stack.size() > depth ? o.builder.stack.back() : nullptr;
    if (o.observer->onStartTag) o.observer->onStartTag(o.observer->user, name, nameLength, element);
}

void ObserveAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength) {
    XmlObservedBuilder& o = Observed(user);
    o.spans.clear();
    SetAttributeOf(&o.builder, name, nameLength, value, valueLength, SpanList{&o.spans});
    XmlNode* element = Current(&o.builder);
    const std::string* key = element ? element->FindAttributeName(name, static_cast<size_t>(nameLength)) : nullptr;
    if (o.observer->onAttribute)
        o.observer->onAttribute(o.observer->user, name, nameLength, value, valueLength, element, key, o.spans);
}

void ObserveEndTag(void* user, const char* name, int nameLength) {
    XmlObservedBuilder& o = Observed(user);
    XmlNode* current = Current(&o.builder);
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

void ObserveText(void* user, const char* text, int textLength) {
    XmlObservedBuilder& o = Observed(user);
    o.spans.clear();
    SetTextOf(&o.builder, text, textLength, SpanList{&o.spans});
    if (o.observer->onText) o.observer->onText(o.observer->user, text, textLength, Current(&o.builder), o.spans);
}

}  // namespace

XmlHandlers MakeObservedBuilderHandlers(XmlObservedBuilder* observed) {
    return XmlHandlers{observed, ObserveStartTag, ObserveAttribute, ObserveEndTag, ObserveText};
}
