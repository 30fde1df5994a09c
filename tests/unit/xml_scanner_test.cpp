// The markup scanner: bytes in, events out, with the scan's result and where it stopped.
#include "xml/markup_scanner.h"

#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Show(const char* bytes, int length) { return ShowBytes(std::string(bytes, static_cast<size_t>(length))); }

// The events of one scan as "start(a) attr(b,1) end(a) text(x)", space-separated.
struct EventLog {
    std::string events;
    void Add(const std::string& event) {
        if (!events.empty()) events += ' ';
        events += event;
    }
};

void OnStart(void* user, const char* name, int length) {
    static_cast<EventLog*>(user)->Add("start(" + Show(name, length) + ")");
}
void OnAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength) {
    static_cast<EventLog*>(user)->Add("attr(" + Show(name, nameLength) + "," + Show(value, valueLength) + ")");
}
void OnEnd(void* user, const char* name, int length) {
    static_cast<EventLog*>(user)->Add("end(" + Show(name, length) + ")");
}
void OnText(void* user, const char* text, int length) {
    static_cast<EventLog*>(user)->Add("text(" + Show(text, length) + ")");
}

enum HandlerSet : unsigned { WithStart = 1, WithAttribute = 2, WithEnd = 4, WithText = 8, WithAll = 15 };

const std::ptrdiff_t NotWritten = -1;

struct Scan {
    std::string events;
    int result;
    std::ptrdiff_t stop;  // offset of *next from the first byte, or NotWritten
};

// What a watched scan told of the tags and lead bytes of the bytes at begin: "tag(0,5) lead(7)",
// offsets from begin.
struct WatchLog {
    const char* begin;
    std::string told;
    void Add(const std::string& item) { told += (told.empty() ? "" : " ") + item; }
};

void OnTag(void* user, const char* lessThan, const char* greaterThan) {
    WatchLog& log = *static_cast<WatchLog*>(user);
    log.Add("tag(" + std::to_string(lessThan - log.begin) + "," + std::to_string(greaterThan - log.begin) + ")");
}
void OnLeadByte(void* user, const char* leadByte) {
    WatchLog& log = *static_cast<WatchLog*>(user);
    log.Add("lead(" + std::to_string(leadByte - log.begin) + ")");
}

// The scan of ScanMarkup; the watched scan must give the same events, result and stop, whatever it
// tells its watch (put in *told when given).
Scan ScanIn(const char* begin, size_t length, unsigned set, std::string* told = nullptr) {
    EventLog log;
    XmlHandlers handlers{&log, (set & WithStart) ? OnStart : nullptr, (set & WithAttribute) ? OnAttribute : nullptr,
                         (set & WithEnd) ? OnEnd : nullptr, (set & WithText) ? OnText : nullptr};
    const char* next = nullptr;
    int result = ScanMarkup(&handlers, begin, begin + length, &next);
    const Scan plain{log.events, result, next ? next - begin : NotWritten};

    EventLog watchedLog;
    XmlHandlers watchedHandlers = handlers;
    watchedHandlers.user = &watchedLog;
    WatchLog watchLog{begin, ""};
    const XmlScanWatch watch{&watchLog, OnTag, OnLeadByte};
    const char* watchedNext = nullptr;
    result = ScanMarkupWatched(&watchedHandlers, watch, begin, begin + length, &watchedNext);
    EXPECT_EQ(watchedLog.events, plain.events) << "the watched scan: " << Show(begin, (int)length);
    EXPECT_EQ(result, plain.result) << "the watched scan: " << Show(begin, (int)length);
    EXPECT_EQ(watchedNext ? watchedNext - begin : NotWritten, plain.stop) << "the watched scan: " << Show(begin, (int)length);
    if (told != nullptr) *told = watchLog.told;
    return plain;
}

// Scans the bytes twice: once in a block of exactly their size (a read past the end is then a
// fault that a sanitizer sees), and once followed by bytes that would change the outcome if they
// were read ("> ' \" ; &" close anything left open). Both must agree.
Scan ScanBytes(const std::string& bytes, unsigned set = WithAll) {
    std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    Scan alone = ScanIn(exact.get(), bytes.size(), set);

    const std::string guarded = bytes + ">'\";&></a>";
    Scan followed = ScanIn(guarded.data(), bytes.size(), set);
    EXPECT_EQ(alone.events, followed.events) << "bytes after the range were read: " << Show(bytes.data(), (int)bytes.size());
    EXPECT_EQ(alone.result, followed.result) << "bytes after the range were read: " << Show(bytes.data(), (int)bytes.size());
    EXPECT_EQ(alone.stop, followed.stop) << "bytes after the range were read: " << Show(bytes.data(), (int)bytes.size());
    return alone;
}

struct ScanCase {
    const char* behaviour;
    std::string bytes;
    const char* events;
    int result;
    std::ptrdiff_t stop;
};

void ExpectScans(const std::vector<ScanCase>& cases, unsigned set = WithAll) {
    for (const ScanCase& c : cases) {
        Scan s = ScanBytes(c.bytes, set);
        EXPECT_EQ(s.events, c.events) << c.behaviour;
        EXPECT_EQ(s.result, c.result) << c.behaviour;
        EXPECT_EQ(s.stop, c.stop) << c.behaviour;
    }
}

TEST(ScanMarkup, ReportsTagsAttributesAndText) {
    ExpectScans({
        {"empty-range-is-scanned-whole", "", "", -1, NotWritten},
        {"element-with-attribute-and-text", "<a x='1'>hi</a>", "start(a) attr(x,1) text(hi) end(a)", -1, 15},
        {"self-closing-name-keeps-slash", "<mode/>", "start(mode/) end(mode/)", -1, 7},
        {"self-closing-after-space", "<mode />", "start(mode) end(mode)", -1, 8},
        {"self-closing-with-attribute", "<command type='keyseq'/>",
         "start(command) attr(type,keyseq) end(command)", -1, 24},
        {"empty-start-name-has-no-end-event", "< />", "start()", -1, 4},
        {"empty-end-name-is-reported", "</ >", "end()", -1, 4},
        {"empty-tags-report-nothing", "<></>", "", -1, 5},
        {"end-tag-name-stops-at-whitespace", "</a junk>", "end(a)", -1, 9},
        {"unmatched-end-tag-is-reported", "</x>", "end(x)", -1, 4},
        {"whitespace-between-tags-is-dropped", "<a>\n  <b/>\r\n\t</a>", "start(a) start(b/) end(b/) end(a)", -1, 17},
        {"text-keeps-its-whitespace", "<a> x\n</a>", "start(a) text( x\\x0a) end(a)", -1, 10},
        {"vertical-tab-and-form-feed-are-no-whitespace-in-names", "<a\x0b\x0c" "b c='1'>",
         "start(a\\x0b\\x0cb) attr(c,1)", -1, 12},
        {"vertical-tab-and-form-feed-alone-are-text", "<a>\x0b\x0c</a>", "start(a) text(\\x0b\\x0c) end(a)", -1, 9},
        {"text-only-range", "hello", "text(hello)", -1, 5},
        {"entities-stay-undecoded", "<a v='&lt;'>&amp;</a>", "start(a) attr(v,&lt;) text(&amp;) end(a)", -1, 21},
    });
}

TEST(ScanMarkup, SkipsCommentsDeclarationsAndCdata) {
    ExpectScans({
        {"declaration-is-skipped", "<?xml version='1.0'?><a/>", "start(a/) end(a/)", -1, 25},
        {"comment-is-skipped", "<a><!-- note --></a>", "start(a) end(a)", -1, 20},
        {"doctype-is-skipped", "<!DOCTYPE a><a></a>", "start(a) end(a)", -1, 19},
        {"cdata-without-greater-than-is-skipped-whole", "<a><![CDATA[x<y]]></a>", "start(a) end(a)", -1, 22},
        {"comment-ends-at-its-first-greater-than", "<!-- a > b --><a/>", "text( b -->) start(a/) end(a/)", -1, 18},
        {"processing-instruction-is-skipped", "<a><?pi data?>x</a>", "start(a) text(x) end(a)", -1, 19},
    });
}

TEST(ScanMarkup, AttributeSyntax) {
    ExpectScans({
        {"several-attributes-in-order", "<a b='1' c=\"2\">", "start(a) attr(b,1) attr(c,2)", -1, 15},
        {"whitespace-around-equals", "<a b = '1'>", "start(a) attr(b,1)", -1, 11},
        {"tab-cr-lf-separate-attributes", "<a\tb='1'\r\nc='2'>", "start(a) attr(b,1) attr(c,2)", -1, 16},
        {"no-whitespace-needed-after-a-value", "<a b='1'c='2'>", "start(a) attr(b,1) attr(c,2)", -1, 14},
        {"other-quote-inside-value", "<a b='say \"hi\"' c=\"it's\">", "start(a) attr(b,say \"hi\") attr(c,it's)", -1, 25},
        {"value-is-taken-as-written", "<a b='&lt;< &x'>", "start(a) attr(b,&lt;< &x)", -1, 16},
        {"empty-value", "<a b=''>", "start(a) attr(b,)", -1, 8},
        {"name-without-equals-ends-attributes", "<a b='1' c d='2'>", "start(a) attr(b,1)", -1, 17},
        {"empty-name-ends-attributes", "<a ='1' b='2'>", "start(a)", -1, 14},
        {"unquoted-value-ends-attributes", "<a b=1 c='2'>", "start(a)", -1, 13},
        {"equals-at-the-end-finds-nothing", "<a b=>", "start(a)", -1, 6},
        {"equals-and-whitespace-at-the-end", "<a b= >", "start(a)", -1, 7},
        {"name-at-the-end-finds-nothing", "<a b>", "start(a)", -1, 5},
        {"unclosed-value-finds-nothing", "<a b='1>", "start(a)", -1, 8},
        {"greater-than-in-value-ends-the-tag", "<a b='x>y'>", "start(a) text(y'>)", -1, 11},
        {"broken-attribute-keeps-the-end-event", "<a b c='1'/>", "start(a) end(a)", -1, 12},
        {"slash-inside-value-then-self-closing", "<a b='x/'/>", "start(a) attr(b,x/) end(a)", -1, 11},
        {"value-ending-in-slash-closes-the-tag", "<a b='x/'>", "start(a) attr(b,x/)", -1, 10},
        {"slash-as-last-byte-after-value", "<a b='1'/>", "start(a) attr(b,1) end(a)", -1, 10},
    });
}

TEST(ScanMarkup, NullHandlersAreNotCalled) {
    const std::string bytes = "<a b='1'>x</a><c d='2'/>";
    struct Case {
        const char* behaviour;
        unsigned set;
        const char* events;
    };
    const Case cases[] = {
        {"no-handlers-at-all", 0, ""},
        {"without-attributes-end-event-still-follows", WithStart | WithEnd | WithText,
         "start(a) text(x) end(a) start(c) end(c)"},
        {"attributes-without-start-events", WithAttribute, "attr(b,1) attr(d,2)"},
        {"text-only", WithText, "text(x)"},
        {"end-events-only", WithEnd, "end(a) end(c)"},
    };
    for (const Case& c : cases) {
        Scan s = ScanBytes(bytes, c.set);
        EXPECT_EQ(s.events, c.events) << c.behaviour;
        EXPECT_EQ(s.result, -1) << c.behaviour;
        EXPECT_EQ(s.stop, 24) << c.behaviour;
    }
}

TEST(ScanMarkup, StopsAtAnIncompleteTag) {
    ExpectScans({
        {"first-byte-less-than-never-closed-gives-zero", "<a b='1'", "", 0, 0},
        {"same-after-a-space-gives-minus-two", " <a b='1'", "", -2, 1},
        {"same-after-a-line-feed-gives-minus-two", "\n<a b='1'", "", -2, 1},
        {"everything-before-the-cut-is-reported", "<a>x</a><b c='", "start(a) text(x) end(a)", -2, 8},
        {"text-before-the-cut-is-reported", "ab<c", "text(ab)", -2, 2},
        {"unclosed-comment-at-the-start", "<!-- x", "", 0, 0},
    });
}

// Every prefix of one small document: a table of them finds the off-by-one that one case misses.
TEST(ScanMarkup, EveryTruncatedPrefix) {
    ExpectScans({
        {"prefix-empty", "", "", -1, NotWritten},
        {"prefix-less-than", "<", "", 0, 0},
        {"prefix-name", "<a", "", 0, 0},
        {"prefix-name-space", "<a ", "", 0, 0},
        {"prefix-attribute-name", "<a b", "", 0, 0},
        {"prefix-equals", "<a b=", "", 0, 0},
        {"prefix-open-quote", "<a b='", "", 0, 0},
        {"prefix-value", "<a b='1", "", 0, 0},
        {"prefix-close-quote", "<a b='1'", "", 0, 0},
        {"prefix-start-tag", "<a b='1'>", "start(a) attr(b,1)", -1, 9},
        {"prefix-text", "<a b='1'>x", "start(a) attr(b,1) text(x)", -1, 10},
        {"prefix-end-less-than", "<a b='1'>x<", "start(a) attr(b,1) text(x)", -2, 10},
        {"prefix-end-slash", "<a b='1'>x</", "start(a) attr(b,1) text(x)", -2, 10},
        {"prefix-end-name", "<a b='1'>x</a", "start(a) attr(b,1) text(x)", -2, 10},
        {"prefix-whole", "<a b='1'>x</a>", "start(a) attr(b,1) text(x) end(a)", -1, 14},
    });
    ExpectScans({
        {"declaration-prefix-open", "<?", "", 0, 0},
        {"declaration-prefix-body", "<?xml?", "", 0, 0},
        {"declaration-whole", "<?xml?>", "", -1, 7},
        {"declaration-then-less-than", "<?xml?><", "", -2, 7},
        {"declaration-then-name", "<?xml?><a", "", -2, 7},
        {"declaration-then-slash", "<?xml?><a/", "", -2, 7},
        {"declaration-then-element", "<?xml?><a/>", "start(a/) end(a/)", -1, 11},
    });
}

// A text run that reaches the end of the range stops before an ampersand that no semicolon
// follows. The scan ends there with -2 and the ampersand as the stop; the bytes from it on are
// not reported.
TEST(ScanMarkup, CutOffReferenceEndsTheScan) {
    ExpectScans({
        {"run-stops-before-the-ampersand", "<a/>x &amp", "start(a/) end(a/) text(x )", -2, 6},
        {"reference-with-semicolon-reaches-the-end", "x &amp; y", "text(x &amp; y)", -1, 9},
        {"ampersand-after-the-last-semicolon", "a;b&c", "text(a;b)", -2, 3},
        {"closed-reference-then-cut-one", "&a;&b", "text(&a;)", -2, 3},
        {"cut-at-the-first-byte-is-not-zero", "&amp", "", -2, 0},
        {"whitespace-before-the-cut-is-dropped", "<a/> &x", "start(a/) end(a/)", -2, 5},
        {"lone-ampersand-at-the-end", "<a/>x&", "start(a/) end(a/) text(x)", -2, 5},
        {"run-before-a-tag-is-never-cut", "x &amp<a/>", "text(x &amp) start(a/) end(a/)", -1, 10},
    });
}

// The scanner's lead bytes are those of Shift_JIS whatever the code page, so these hold on every
// system: a marked byte hides the byte after it from every search.
TEST(ScanMarkup, LeadBytesHideTheNextByte) {
    ExpectScans({
        {"lead-byte-hides-closing-quote", "<a b='\xE9'>", "start(a)", -1, 9},
        {"lead-byte-hides-greater-than", "<a\x81></a>", "start(a\\x81></a)", -1, 8},
        {"hidden-greater-than-leaves-tag-open", "<a\x81>", "", 0, 0},
        {"lead-byte-hides-less-than-in-text", "\x81<a>", "text(\\x81<a>)", -1, 4},
        {"lead-byte-joins-whitespace-into-name", "<a\x81 b='1'>", "start(a\\x81 b='1')", -1, 10},
        {"lead-byte-hides-ampersand-from-the-cut", "x\x81&amp", "text(x\\x81&amp)", -1, 6},
        {"lead-byte-as-last-byte-of-the-range", "x\x81", "text(x\\x81)", -1, 2},
        {"lead-byte-as-last-byte-of-an-open-tag", "<a\xE0", "", 0, 0},
        {"pair-of-lead-bytes-hides-nothing-after", "<a b='\x81\x81'>", "start(a) attr(b,\\x81\\x81)", -1, 10},
        {"trail-byte-that-is-a-lead-byte-hides-nothing", "<a b='\x81\x81\x81'>", "start(a)", -1, 11},
        {"non-lead-high-bytes-hide-nothing", "<a b='\xA0\xDF\xFD'>", "start(a) attr(b,\\xa0\\xdf\\xfd)", -1, 11},
        {"equals-after-lead-byte-still-counts-in-names", "<a \x81=\"v\">", "start(a) attr(\\x81,v)", -1, 9},
    });
}

// The watched scan tells each tag it finds, the constructs it skips among them, and each lead byte
// that the search for a tag's or a text's end pairs with the byte after it; offsets from the start.
TEST(ScanMarkupWatched, TellsTagsAndTheLeadBytesItsSearchesPair) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        const char* told;
    };
    const Case cases[] = {
        {"start-and-end-tags", "<a x='1'>hi</a>", "tag(0,8) tag(11,14)"},
        {"skipped-constructs-are-tags-too", "<?xml?><!-- c --><![CDATA[x]]><a/>", "tag(0,6) tag(7,16) tag(17,29) tag(30,33)"},
        {"comment-ends-at-its-first-greater-than", "<!-- a > b -->", "tag(0,7)"},
        {"incomplete-tag-is-no-tag", "<a/><b", "tag(0,3)"},
        {"lead-byte-in-a-tag-before-its-events", "<a b='\xE9x'>", "lead(6) tag(0,9)"},
        {"lead-byte-hides-the-greater-than", "<a\x81>b>", "lead(2) tag(0,5)"},
        {"lead-byte-in-text", "<a>\x81<</a>", "tag(0,2) lead(3) tag(5,8)"},
        {"pair-of-lead-bytes-is-one-lead", "x\x81\x81y<a/>", "lead(1) tag(4,7)"},
        {"trail-byte-that-is-a-lead-byte-is-not-told", "x\x81\x81\x81<a/>", "lead(1) lead(3)"},
        {"lead-byte-as-last-byte", "x\x81", "lead(1)"},
        {"high-bytes-that-are-no-lead-bytes", "<a b='\xA0\xDF\xFD'>\xA0", "tag(0,10)"},
    };
    for (const Case& c : cases) {
        std::string told;
        ScanIn(c.bytes.data(), c.bytes.size(), WithAll, &told);
        EXPECT_EQ(told, c.told) << c.behaviour;
    }
}

TEST(LeadByteTable, MarksExactlyTheShiftJisLeadBytes) {
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(LeadByteTable[b], lead ? 1 : 0) << "byte 0x" << std::hex << b;
    }
}

TEST(MarkupSearches, FindWhitespaceAndSkipWhitespace) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        std::ptrdiff_t find;  // the search for whitespace, as an offset
        std::ptrdiff_t skip;  // SkipWhitespace, as an offset
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"each-whitespace-byte", " \t\r\nx", 0, 4},
        {"no-whitespace", "ab", 2, 0},
        {"vt-ff-are-not-whitespace", "\x0b\x0c ", 2, 0},
        {"lead-byte-hides-whitespace", "\x81 a b", 3, 0},
        {"lead-byte-at-the-end", "a\x81", 2, 0},
        {"skip-ignores-lead-bytes", "\x81 ", 2, 0},
        {"skip-to-the-end", "  \t", 0, 3},
    };
    for (const Case& c : cases) {
        const char* b = c.bytes.data();
        const char* e = b + c.bytes.size();
        EXPECT_EQ(ScanToClass<XmlNameEnd>(b, e, e) - b, c.find) << c.behaviour;
        EXPECT_EQ(SkipWhitespace(b, e) - b, c.skip) << c.behaviour;
    }
}

TEST(MarkupSearches, NextMarkupTokenCodes) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        int code;
        std::ptrdiff_t next;  // NotWritten when the step leaves it alone
    };
    const Case cases[] = {
        {"end-of-input", "", -1, NotWritten},
        {"comment", "<!-- -->x", 1, 8},
        {"processing-instruction", "<?pi?>", 1, 6},
        {"text-to-less-than", "ab<c>", 2, 2},
        {"text-to-the-end", "ab", 2, 2},
        {"start-tag", "<a>b", 3, 3},
        {"greater-than-right-after-less-than", "<>", 3, 2},
        {"end-tag", "</a>", 4, 4},
        {"incomplete", "<a", -2, 0},
    };
    for (const Case& c : cases) {
        const char* b = c.bytes.data();
        const char* next = nullptr;
        EXPECT_EQ(NextMarkupToken(b, b + c.bytes.size(), &next), c.code) << c.behaviour;
        EXPECT_EQ(next ? next - b : NotWritten, c.next) << c.behaviour;
    }
}

// Each of the scanner's searches tests a group of bytes at once and walks byte by byte only from a
// byte from 0x80 up; that must agree, position for position, with the plain walk that stops at the
// first byte of the set, stepping two bytes over every lead byte when the search pairs them.
const char* WalkToAny(const char* p, const char* end, const std::string& stops, bool pairs) {
    while (p < end) {
        if (stops.find(*p) != std::string::npos) return p;
        if (pairs && LeadByteTable[static_cast<unsigned char>(*p)])
            p = end - p > 2 ? p + 2 : end;
        else
            ++p;
    }
    return end;
}

TEST(MarkupSearches, EverySearchAgreesWithTheByteWalk) {
    struct Search {
        const char* behaviour;
        const char* (*scan)(const char* position, const char* end, const char* limit);
        std::string stops;
        bool pairs;
    };
    const Search searches[] = {
        {"tag-end", ScanToClass<XmlTagEnd>, ">", true},
        {"text-end", ScanToClass<XmlTextEnd>, "<", true},
        {"tag-name-end", ScanToClass<XmlNameEnd>, " \t\r\n", true},
        {"attribute-name-end-pairs-nothing", ScanToClass<XmlAttributeNameEnd>, " \t\r\n=", false},
        {"apostrophe-value-end", ScanToClass<XmlApostropheEnd>, "'", true},
        {"quotation-value-end", ScanToClass<XmlQuotationEnd>, "\"", true},
        {"reference-start", ScanToClass<XmlReferenceStart>, "&", true},
        {"reference-end", ScanToClass<XmlReferenceEnd>, ";", true},
    };
    // Mostly plain bytes (long runs that are passed a group at a time), and a mix with many lead
    // and other high bytes (runs that are walked byte by byte). The range is followed by bytes
    // that the search may load (up to limit) but must not look at.
    const std::string plain = "<>a   bcdefghijklmnop=\"'&;\t\r\n\x0b";
    const std::string mixed = std::string("<>a =;'\"\n") + "\x81\x9F\xE0\xFC\xA0\x80\xFD";
    std::mt19937 random(20240613);
    for (int round = 0; round < 40000; ++round) {
        const std::string& alphabet = (round % 3 == 0) ? mixed : plain;
        const size_t length = random() % 41;
        const size_t after = random() % 20;
        std::string bytes;
        for (size_t i = 0; i < length + after; ++i) bytes += alphabet[random() % alphabet.size()];
        if (round % 5 == 0 && length > 0) bytes[random() % length] = '\x81';  // one lead byte among plain ones
        const char* b = bytes.data();
        const char* e = b + length;
        const size_t from = random() % (length + 1);
        for (const Search& s : searches) {
            ASSERT_EQ(s.scan(b + from, e, e + after) - b, WalkToAny(b + from, e, s.stops, s.pairs) - b)
                << s.behaviour << " in " << Show(b, (int)length) << " followed by " << Show(e, (int)after) << " from "
                << from;
        }
    }
}

}  // namespace
