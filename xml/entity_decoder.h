// The entity decoder's steps, shared by the builder (xml_builder.cpp), which the module runs and
// which decodes straight into the document's arena, and the decoding that also tells where each
// byte came from, for tools (xml_build_observer_for_tools.cpp). One template over a sink of spans: the
// module's sink does nothing.
#pragma once

#include "platform/win32.h"
#include "xml/xml_node.h"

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

inline void Store8(char* p, uint64_t word) { std::memcpy(p, &word, 8); }

inline void Store4(char* p, uint64_t word) {
    const uint32_t low = static_cast<uint32_t>(word);
    std::memcpy(p, &low, 4);
}

// Copies the plain bytes that begin text to out, in one pass that tests and copies them, and
// answers how many there are. Eight bytes at a time are taken whole when none is an ampersand, a
// NUL or from 0x80 up. The last group, short of eight, is tested as the eight bytes that end the
// input (those before it are already known plain), and an input of four to seven bytes as the
// four that begin it and the four that end it: when they are all plain, so is the whole input,
// and they are stored where they stand. Only where a test fails are the bytes copied one by one.
// out has room for length bytes.
inline size_t CopyPlain(char* out, const char* text, size_t length) {
    size_t i = 0;
    if (length >= 8) {
        while (length - i >= 8) {
            const uint64_t word = XmlLoad8(text + i);
            if (SpecialBytes(word) != 0) break;
            Store8(out + i, word);
            i += 8;
        }
        if (i == length) return length;
        if (length - i < 8) {
            const uint64_t last = XmlLoad8(text + length - 8);
            if (SpecialBytes(last) == 0) {
                Store8(out + length - 8, last);
                return length;
            }
        }
    } else if (length >= 4) {
        // The four-byte loads are widened with zero bytes above them, which would count as NULs:
        // the flags of the upper four bytes are not looked at.
        const uint64_t low = 0x80808080ull;
        const uint64_t head = XmlLoad4(text);
        const uint64_t tail = XmlLoad4(text + length - 4);
        if ((SpecialBytes(head) & low) == 0 && (SpecialBytes(tail) & low) == 0) {
            Store4(out, head);
            Store4(out + length - 4, tail);
            return length;
        }
    }
    while (i < length && IsPlain(text[i])) {
        out[i] = text[i];
        ++i;
    }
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

// text with the references amp, apos, gt, lt and quot decoded, written to out, which has room for
// length bytes (the result is never longer than its source): its length. Decoding stops after
// length bytes or at the first NUL. Each byte of the result is told to spans with the bytes of
// text it came from: Copied(offset, count) for bytes copied as they are, Pair(offset) for a
// double-byte character, Decoded(offset, length) for a reference and the bytes passed over with it.
// The bytes after an ampersand choose the reference and its fixed advance (the rest of the
// reference, semicolon included, is passed over unseen); an ampersand that no reference matches is
// kept as it is and decoding goes on with the byte after it, so "AT&T" and "&#65;" come through
// whole. A lead byte that is the last byte is copied alone.
namespace entity_decoder {

// DecodeEntitiesInto from the first byte i that is not plain on, the bytes before it copied.
template <class Spans>
size_t DecodeRest(char* out, const char* text, size_t length, size_t i, Spans& spans) {
    const void* nul = std::memchr(text + i, '\0', length - i);
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
    size_t o = i;
    while (i < n) {
        size_t run = i;
        while (run < n && IsPlain(text[run])) out[o++] = text[run++];
        spans.Copied(i, run - i);
        i = run;
        if (i >= n) break;

        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '&') {
            if (IsDBCSLeadByte(c) && i + 1 < n) {
                out[o++] = text[i];
                out[o++] = text[i + 1];
                spans.Pair(i);
                i += 2;
            } else {
                out[o++] = static_cast<char>(c);
                spans.Copied(i, 1);
                i += 1;
            }
            continue;
        }

        const char first = i + 1 < n ? text[i + 1] : '\0';
        const char second = i + 2 < n ? text[i + 2] : '\0';
        const XmlReference* reference = ChooseReference(first, second);
        if (reference == nullptr) {
            out[o++] = '&';
            spans.Copied(i, 1);
            i += 1;
            continue;
        }
        out[o++] = reference->decoded;
        const size_t advance = reference->written.size();
        spans.Decoded(i, advance < n - i ? advance : n - i);
        i += advance;
    }
    return o;
}

}  // namespace entity_decoder

template <class Spans>
inline size_t DecodeEntitiesInto(char* out, const char* text, size_t length, Spans& spans) {
    using namespace entity_decoder;
    // Most values and texts hold nothing to decode: they are copied whole, in line.
    const size_t i = CopyPlain(out, text, length);
    spans.Copied(0, i);
    if (i == length) return i;
    return DecodeRest(out, text, length, i, spans);
}

// DecodeEntitiesInto as a string of its own (DecodeEntities in xml_builder.h); length -1 means up
// to the NUL.
template <class Spans>
std::string DecodeEntitiesWith(const char* text, unsigned length, Spans& spans) {
    const size_t n = length == static_cast<unsigned>(-1) ? std::strlen(text) : length;
    std::string out(n, '\0');
    out.resize(DecodeEntitiesInto(&out[0], text, n, spans));
    return out;
}

// DecodeEntitiesInto straight into the arena of a document: a NUL-terminated string there, of
// *decodedLength bytes.
template <class Spans>
const char* DecodeEntitiesIntoArena(XmlArena& arena, const char* text, size_t length, Spans& spans,
                                    size_t* decodedLength) {
    char* room = arena.StringRoom(length);
    const size_t n = DecodeEntitiesInto(room, text, length, spans);
    room[n] = '\0';
    arena.Keep(room, n + 1);
    *decodedLength = n;
    return room;
}
