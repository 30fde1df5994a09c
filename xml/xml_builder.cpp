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
    if (currentName.size() == length && std::memcmp(currentName.data(), name, length) == 0)
        static_cast<XmlBuilder*>(builder)->stack.pop_back();
}

void BuildText(void* builder, const char* text, int textLength) {
    XmlNode* current = Current(builder);
    if (!current) return;
    current->SetText(DecodeEntities(text, static_cast<unsigned>(textLength)));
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

}  // namespace

// After an ampersand the next two bytes choose the character and a fixed advance (the rest of the
// reference, semicolon included, is passed over unseen); an ampersand that no row matches is kept
// as it is and decoding goes on with the byte after it, so "AT&T" and "&#65;" come through whole.
// A lead byte that is the last byte is copied alone.
std::string DecodeEntities(const char* text, unsigned length) {
    // Most values and texts hold nothing to decode: they are copied whole.
    size_t i = 0;
    if (length == static_cast<unsigned>(-1)) {
        while (IsPlain(text[i])) ++i;
        if (text[i] == '\0') return std::string(text, i);
    } else {
        i = PlainPrefix(text, length);
        if (i == length) return std::string(text, i);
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
    while (i < n) {
        size_t run = i;
        while (run < n && IsPlain(text[run])) ++run;
        out.append(text + i, run - i);
        i = run;
        if (i >= n) break;

        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '&') {
            if (IsDBCSLeadByte(c) && i + 1 < n) {
                out.append(text + i, 2);
                i += 2;
            } else {
                out += static_cast<char>(c);
                i += 1;
            }
            continue;
        }

        const char first = i + 1 < n ? text[i + 1] : '\0';
        const char second = i + 2 < n ? text[i + 2] : '\0';
        if (first == 'a' && second == 'm') {
            out += '&';
            i += 5;
        } else if (first == 'a' && second == 'p') {
            out += '\'';
            i += 6;
        } else if (first == 'g') {
            out += '>';
            i += 4;
        } else if (first == 'l') {
            out += '<';
            i += 4;
        } else if (first == 'q') {
            out += '"';
            i += 6;
        } else {
            out += '&';
            i += 1;
        }
    }
    return out;
}
