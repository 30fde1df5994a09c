// The entity decoder's spans: for each byte of a decoded value or text, the bytes of the source it
// stands for, which kbkey check turns into positions.
#include "xml/xml_build_observer.h"

#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"
#include "xml/xml_builder.h"

#include <string>
#include <vector>

namespace {

// The largest unsigned value, so the NUL is met before this length is used up.
const unsigned ToNul = static_cast<unsigned>(-1);

struct SpanCase {
    const char* behaviour;
    // A string, not a pointer, so that a row can hold a NUL inside its bytes and give the full
    // length with it.
    std::string bytes;
    unsigned length;     // -1: up to the NUL
    const char* decoded;
    const char* spans;   // offset:length for each byte of decoded
};

void ExpectSpans(const std::vector<SpanCase>& cases) {
    for (const SpanCase& c : cases) {
        std::vector<XmlSourceSpan> spans{{99, 99}};  // replaced, not appended to
        const std::string decoded = DecodeEntities(c.bytes.c_str(), c.length, spans);
        std::string shown;
        for (const XmlSourceSpan& s : spans)
            shown += (shown.empty() ? "" : " ") + std::to_string(s.offset) + ":" + std::to_string(s.length);
        EXPECT_EQ(ShowBytes(decoded), ShowBytes(c.decoded)) << c.behaviour;
        EXPECT_EQ(shown, c.spans) << c.behaviour;
        // The overload without spans must decode to the same bytes; otherwise the spans would
        // describe a text that nobody else sees.
        EXPECT_EQ(decoded, DecodeEntities(c.bytes.c_str(), c.length)) << c.behaviour;
    }
}

// A reference takes its name and one more byte, whatever that is: in "&gtx;" the x is passed over,
// giving 0:4, and the semicolon stands alone at 4:1. If the input or the length ends early, the
// part that is there decides: "&am" is an ampersand for 1:3, and two bytes of "&lt;" are enough
// for 0:2.
TEST(DecodeSpans, EachByteStandsForWhatItCameFrom) {
    ExpectSpans({
        {"plain-bytes-each-for-itself", "ab", ToNul, "ab", "0:1 1:1"},
        {"reference-for-its-whole-name", "a&lt;b", ToNul, "a<b", "0:1 1:4 5:1"},
        {"reference-for-the-bytes-passed-over", "&gtx;", ToNul, ">;", "0:4 4:1"},
        {"reference-cut-by-the-end", "x&am", ToNul, "x&", "0:1 1:3"},
        {"kept-ampersand-for-itself", "AT&T", ToNul, "AT&T", "0:1 1:1 2:1 3:1"},
        {"nul-ends-the-spans", std::string("a\0&lt;", 6), 6, "a", "0:1"},
        {"explicit-length-cuts-the-reference", "&lt;abc", 2, "<", "0:2"},
        {"empty", "", ToNul, "", ""},
    });
}

TEST(DecodeSpans, SingleByteCodePageHasNoPairs) {
    REQUIRE_CODE_PAGE(1252);
    // 0x82 and 0xA0 get a span each here; under code page 932 the same bytes share one.
    ExpectSpans({
        {"high-bytes-each-for-itself", "\x82\xA0&amp;", ToNul, "\x82\xA0&", "0:1 1:1 2:5"},
    });
}

TEST(DecodeSpans, DoubleByteCodePageKeepsPairsTogether) {
    REQUIRE_CODE_PAGE(932);
    // A lead byte takes the next byte with it, whatever it is. After 0x81 the ampersand is
    // consumed as a trail byte, both get 0:2, and "lt;" stays plain text. At the end there is no
    // second byte, so the span is 1 long and does not reach past the source.
    ExpectSpans({
        {"both-bytes-of-a-pair-for-the-pair", "\x82\xA0&amp;", ToNul, "\x82\xA0&", "0:2 0:2 2:5"},
        {"ampersand-as-trail-byte-is-no-reference", "\x81&lt;", ToNul, "\x81&lt;", "0:2 0:2 2:1 3:1 4:1"},
        {"lone-lead-byte-at-the-end-for-itself", "ab\x81", ToNul, "ab\x81", "0:1 1:1 2:1"},
    });
}

}  // namespace
