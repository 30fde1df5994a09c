// The entity decoder's steps, shared by the builder's DecodeEntities (xml_builder.cpp), which the
// module runs, and the decoding that also tells where each byte came from, for tools
// (xml_build_observer.cpp). One template over a sink of spans: the module's sink does nothing.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The five references of XML as it writes them, and the byte each stands for. After an ampersand
// the decoder takes the first chosenBy bytes after it to choose one of these (in this order), and
// passes over as many bytes as the reference has, whatever they are; an ampersand that none
// matches is kept as it is.
struct XmlReference {
    std::string_view written;
    char decoded;
    unsigned char chosenBy;
};
inline constexpr XmlReference XmlReferences[] = {
    {"&amp;", '&', 2}, {"&lt;", '<', 1}, {"&gt;", '>', 1}, {"&quot;", '"', 1}, {"&apos;", '\'', 2},
};

namespace entity_decoder {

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

inline constexpr PlainBytes Plain = MakePlainBytes();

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
inline size_t PlainPrefix(const char* text, size_t length) {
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

// The first reference that the two bytes after an ampersand choose, or null.
inline const XmlReference* ChooseReference(char first, char second) {
    for (const XmlReference& r : XmlReferences)
        if (r.written[1] == first && (r.chosenBy < 2 || r.written[2] == second)) return &r;
    return nullptr;
}

// The spans of a decoding that nobody asks for: nothing is kept.
struct NoSpans {
    void Copied(size_t, size_t) {}
    void Pair(size_t) {}
    void Decoded(size_t, size_t) {}
};

}  // namespace entity_decoder

// text with the references amp, apos, gt, lt and quot decoded (DecodeEntities in xml_builder.h),
// each byte of the result told to spans with the bytes of text it came from: Copied(offset, count)
// for bytes copied as they are, Pair(offset) for a double-byte character, Decoded(offset, length)
// for a reference and the bytes passed over with it. The bytes after an ampersand choose the
// reference and its fixed advance (the rest of the reference, semicolon included, is passed over
// unseen); an ampersand that no reference matches is kept as it is and decoding goes on with the
// byte after it, so "AT&T" and "&#65;" come through whole. A lead byte that is the last byte is
// copied alone.
template <class Spans>
std::string DecodeEntitiesWith(const char* text, unsigned length, Spans& spans) {
    using namespace entity_decoder;
    // Most values and texts hold nothing to decode: they are copied whole.
    size_t i = 0;
    if (length == static_cast<unsigned>(-1)) {
        while (IsPlain(text[i])) ++i;
        if (text[i] == '\0') {
            spans.Copied(0, i);
            return std::string(text, i);
        }
    } else {
        i = PlainPrefix(text, length);
        if (i == length) {
            spans.Copied(0, i);
            return std::string(text, i);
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

        const char first = i + 1 < n ? text[i + 1] : '\0';
        const char second = i + 2 < n ? text[i + 2] : '\0';
        const XmlReference* reference = ChooseReference(first, second);
        if (reference == nullptr) {
            out += '&';
            spans.Copied(i, 1);
            i += 1;
            continue;
        }
        out += reference->decoded;
        const size_t advance = reference->written.size();
        spans.Decoded(i, advance < n - i ? advance : n - i);
        i += advance;
    }
    return out;
}
