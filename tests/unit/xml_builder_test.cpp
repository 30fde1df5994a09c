// The document builder and the entity decoder: bytes in, printed tree out, on both code pages.
#include "xml/xml_builder.h"

#include "xml/markup_scanner.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Feeds literal bytes through the scanner and the builder and compares the printed tree, then
// tests DecodeEntities by itself. Build does the wiring by hand: the root goes on the builder's
// stack, the scanner calls the builder's handlers, start tags push, matching end tags pop, and
// text and attributes go to the element on top. TreeText prints the result, with @ before
// attributes and # before text. The tests whose bytes depend on the code page ask for one first,
// because lead bytes change what counts as a reference.
struct Built {
    std::string tree;
    size_t openAfterScan;  // elements still on the builder's stack when the scan is over
};

Built Build(const std::string& bytes) {
    XmlNode root;
    XmlBuilder builder;
    XmlHandlers handlers = MakeBuilderHandlers(&builder);
    // The root has to be on the stack before the scan, since the handlers ignore events while the
    // stack is empty.
    builder.stack.push_back(&root);
    const char* next = nullptr;
    // The scan's result is not looked at, so a tree is printed for cut-off input too, unlike
    // BuildXmlDocument, which can return null.
    ScanMarkup(&handlers, bytes.data(), bytes.data() + bytes.size(), &next);
    // The tree becomes text here because root ends with this function.
    return Built{TreeText(root), builder.stack.size()};
}

struct TreeCase {
    const char* behaviour;
    std::string bytes;
    const char* tree;
    // The root is counted: 1 means that the other elements were closed, and 0 that the root was
    // closed as well.
    size_t openAfterScan;
};

void ExpectTrees(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        Built b = Build(c.bytes);
        EXPECT_EQ(b.tree, c.tree) << c.behaviour;
        EXPECT_EQ(b.openAfterScan, c.openAfterScan) << c.behaviour;
    }
}

// Cases without bytes from 0x80 up: the same on every code page.
TEST(XmlBuilder, BuildsTheTree) {
    // An end tag counts if it names the element on top. In <a><b></a>x</b> the </a> is ignored, x
    // goes to b, </b> closes b, and the root and a remain: 2. The </ > in <a/></ ><b/>text closes
    // the root, so what follows is dropped. Later text replaces earlier text, so <a>x<b/>y</a>
    // keeps y, but a run of whitespace leaves x in place.
    ExpectTrees({
        {"nested-elements-with-attribute", "<keybind><mode cls='Edit'></mode></keybind>",
         "<> |   <keybind> |     <mode> @cls=Edit", 1},
        {"command-with-text", "<mode><command type='keyseq' trigger='C-f'>RIGHT</command></mode>",
         "<> |   <mode> |     <command> @trigger=C-f @type=keyseq #RIGHT", 1},
        {"children-keep-document-order", "<a><c/><b/><c/></a>", "<> |   <a> |     <c/> |     <b/> |     <c/>", 1},
        {"self-closing-with-space-has-plain-name", "<a x='1' />", "<> |   <a> @x=1", 1},
        {"text-decoded", "<a>a &lt; b</a>", "<> |   <a> #a < b", 1},
        {"attribute-value-decoded", "<a v='&quot;x&quot;' />", "<> |   <a> @v=\"x\"", 1},
        {"names-are-never-decoded", "<a&lt; b&amp;='1' />", "<> |   <a&lt;> @b&amp;=1", 1},
        {"text-after-a-child-replaces-the-text-before", "<a>x<b/>y</a>", "<> |   <a> #y |     <b/>", 1},
        {"whitespace-run-never-clears-text", "<a>x<b/> \n </a>", "<> |   <a> #x |     <b/>", 1},
        {"text-keeps-surrounding-whitespace", "<a> RIGHT\n</a>", "<> |   <a> # RIGHT\\x0a", 1},
        {"end-tag-of-an-outer-element-is-ignored", "<a><b></a>x</b>", "<> |   <a> |     <b> #x", 2},
        {"misspelt-end-tag-leaves-element-open", "<a></A><b/>", "<> |   <a> |     <b/>", 2},
        {"unclosed-elements-stay-in-the-tree", "<a><b>", "<> |   <a> |     <b>", 3},
        {"empty-end-tag-closes-the-root", "<a/></ ><b/>text", "<> |   <a/>", 0},
        {"duplicate-attribute-last-wins", "<a x='1' x='2' />", "<> |   <a> @x=2", 1},
        {"text-only-document", "hello", "<> #hello", 1},
        {"unmatched-ampersands-are-kept", "<a>AT&T &#65; & &;</a>", "<> |   <a> #AT&T &#65; & &;", 1},
        {"cut-off-reference-keeps-the-text-before", "<a/>x &amp", "<> #x  |   <a/>", 1},
        {"attribute-after-a-failed-one-is-lost", "<a x='1' y z='3'/>", "<> |   <a> @x=1", 1},
    });
}

// A closed root leaves the stack empty while the scan goes on, so the handlers must cope with
// having no element to write to.
TEST(XmlBuilder, HandlersIgnoreEventsWithAnEmptyStack) {
    XmlBuilder builder;
    BuildStartTag(&builder, "a", 1);
    BuildAttribute(&builder, "x", 1, "1", 1);
    BuildText(&builder, "t", 1);
    BuildEndTag(&builder, "a", 1);
    EXPECT_TRUE(builder.stack.empty());
}

TEST(XmlBuilder, LengthsAreRespected) {
    // The handlers take exactly the reported bytes, not up to a NUL.
    XmlNode root;
    XmlBuilder builder;
    builder.stack.push_back(&root);
    BuildStartTag(&builder, "modex", 4);
    BuildAttribute(&builder, "clsx", 3, "Editx", 4);
    BuildText(&builder, "RIGHTx", 5);
    EXPECT_EQ(TreeText(root), "<> |   <mode> @cls=Edit #RIGHT");
    // With length 5 the name is modex, so nothing is popped and the root and mode remain; length 4
    // on the same kind of call closes mode.
    BuildEndTag(&builder, "modex", 5);
    EXPECT_EQ(builder.stack.size(), 2u) << "modex does not close mode";
    BuildEndTag(&builder, "mode", 4);
    EXPECT_EQ(builder.stack.size(), 1u);
}

TEST(BuildXmlDocument, ResultZeroGivesNoDocument) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        const char* tree;  // null for no document
    };
    // Of these texts only the one that opens with < and has no > gives null; a single space before
    // it is enough for an empty root. In <keybind><mode the first tag is complete and kept, and
    // the cut one leaves no trace.
    const Case cases[] = {
        {"empty-range-gives-an-empty-root", "", "<>"},
        {"complete-first-tag-then-a-cut-keeps-the-tag", "<keybind><mode", "<> |   <keybind>"},
        {"leading-less-than-without-any-greater-than-gives-nothing", "<keybind mode='x'", nullptr},
        {"same-after-a-space-gives-an-empty-root", " <keybind mode='x'", "<>"},
        {"cut-inside-a-tag-keeps-what-came-before", "<a><b/></a><c x='", "<> |   <a> |     <b/>"},
        {"cut-off-reference-at-the-first-byte-still-gives-a-root", "&amp", "<>"},
    };
    for (const Case& c : cases) {
        // The returned tree is the caller's to delete, which unique_ptr does on both ways out of
        // the loop body.
        std::unique_ptr<XmlNode> root(BuildXmlDocument(c.bytes.data(), c.bytes.data() + c.bytes.size()));
        if (!c.tree) {
            EXPECT_EQ(root.get(), nullptr) << c.behaviour;
            continue;
        }
        ASSERT_NE(root.get(), nullptr) << c.behaviour;
        EXPECT_EQ(TreeText(*root), c.tree) << c.behaviour;
    }
}

struct DecodeCase {
    const char* behaviour;
    std::string bytes;
    unsigned length;  // -1: up to the NUL
    std::string decoded;
};

// This is the largest unsigned value; it leaves the end of the input to the NUL.
const unsigned ToNul = static_cast<unsigned>(-1);

void ExpectDecoded(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        // c_str() supplies the NUL that ToNul relies on, and both sides go through ShowBytes so
        // that they are compared in the same printable form.
        EXPECT_EQ(ShowBytes(DecodeEntities(c.bytes.c_str(), c.length)), ShowBytes(c.decoded)) << c.behaviour;
    }
}

// Cases without bytes from 0x80 up: the same on every code page.
TEST(DecodeEntities, PredefinedReferences) {
    // The letter after & picks the character, and a fixed number of bytes is then passed unseen: 4
    // for l and g, 6 for q. So &lXYZ drops &lXY and gives <Z. After a, the third byte decides
    // between & and '; with another byte or none, the ampersand is kept. With length 2, &lt;abc
    // still gives <, because l is in range, but x&lt; gives x&, because l is not.
    ExpectDecoded({
        {"plain-bytes-unchanged", "Edit RIGHT", ToNul, "Edit RIGHT"},
        {"lt", "a &lt; b", ToNul, "a < b"},
        {"gt", "&gt;", ToNul, ">"},
        {"amp", "&amp;", ToNul, "&"},
        {"apos", "&apos;", ToNul, "'"},
        {"quot", "&quot;", ToNul, "\""},
        {"several-in-a-row", "&lt;&gt;&amp;&apos;&quot;", ToNul, "<>&'\""},
        {"result-is-not-decoded-again", "&amp;lt;", ToNul, "&lt;"},
        {"fixed-advance-drops-what-it-passes", "&gtx;", ToNul, ">;"},
        {"advance-drops-any-bytes", "&lXYZ", ToNul, "<Z"},
        {"quot-advance-is-six", "&qXXXXy", ToNul, "\"y"},
        {"am-at-the-end-gives-ampersand", "&am", ToNul, "&"},
        {"ap-at-the-end-gives-apostrophe", "x&ap", ToNul, "x'"},
        {"capital-letter-keeps-the-ampersand", "AT&T", ToNul, "AT&T"},
        {"number-sign-keeps-the-ampersand", "&#65;", ToNul, "&#65;"},
        {"space-keeps-the-ampersand", "a & b", ToNul, "a & b"},
        {"semicolon-keeps-the-ampersand", "&;", ToNul, "&;"},
        {"a-with-another-third-byte-keeps-it", "&ax;", ToNul, "&ax;"},
        {"a-at-the-end-keeps-it", "&a", ToNul, "&a"},
        {"ampersand-as-last-byte", "x&", ToNul, "x&"},
        {"decoding-goes-on-after-a-kept-ampersand", "&&lt;", ToNul, "&<"},
        {"upper-case-letters-are-not-references", "&LT;", ToNul, "&LT;"},
        {"nul-ends-the-input", std::string("a\0&lt;", 6), 6, "a"},
        {"explicit-length-cuts", "&lt;abc", 2, "<"},
        {"explicit-length-hides-the-letter", "x&lt;", 2, "x&"},
        {"zero-length", "abc", 0, ""},
        {"empty-up-to-nul", "", ToNul, ""},
    });
}

TEST(DecodeEntities, SingleByteCodePageSeesNoLeadBytes) {
    REQUIRE_CODE_PAGE(1252);
    // 0x81 is no lead byte in this code page, so the & after it starts a reference.
    ExpectDecoded({
        {"reference-after-a-high-byte-is-decoded", "\x81&lt;", ToNul, "\x81<"},
        {"high-bytes-copied", "caf\xE9 \x82\xA0", ToNul, "caf\xE9 \x82\xA0"},
        {"high-byte-as-last-byte", "ab\x81", ToNul, "ab\x81"},
    });
}

TEST(DecodeEntities, DoubleByteCodePageCopiesPairs) {
    REQUIRE_CODE_PAGE(932);
    // A lead byte is copied together with the byte after it. In 0x81 &lt; that byte is the &, so
    // no reference is seen; in 0x81 0x81 &lt; the two 0x81 form the pair and the & is free again.
    // A lead byte at the NUL or at the end of the given length is copied alone.
    ExpectDecoded({
        {"lead-byte-hides-the-ampersand", "\x81&lt;", ToNul, "\x81&lt;"},
        {"pair-then-reference", "\x82\xA0&amp;", ToNul, "\x82\xA0&"},
        {"lone-lead-byte-at-the-end-is-copied", "ab\x81", ToNul, "ab\x81"},
        {"lone-lead-byte-at-explicit-length", "\x81&lt;", 1, "\x81"},
        {"lead-byte-before-a-nul", std::string("\x81\0x", 3), 3, "\x81"},
        {"single-byte-katakana-is-no-lead-byte", "\xB1&lt;", ToNul, "\xB1<"},
        {"trail-byte-may-be-a-lead-byte", "\x81\x81&lt;", ToNul, "\x81\x81<"},
    });
}

TEST(XmlBuilder, SingleByteCodePageDecodesAfterHighBytes) {
    REQUIRE_CODE_PAGE(1252);
    // The 0x81 stands alone here, so the reference after it becomes < in the attribute value and
    // in the text alike.
    ExpectTrees({
        {"reference-after-a-lead-byte-decoded", "<a v='\x81&lt;x'>\x81&lt;</a>", "<> |   <a> @v=\\x81<x #\\x81<", 1},
        {"accented-letters-copied", "<a>caf\xC3\xA9</a>", "<> |   <a> #caf\\xc3\\xa9", 1},
    });
}

TEST(XmlBuilder, DoubleByteCodePageKeepsPairsWhole) {
    REQUIRE_CODE_PAGE(932);
    // The 0x81 takes the & with it, which leaves lt; as plain text. After the complete pair 0x82
    // 0xA0 the & starts a reference and is decoded.
    ExpectTrees({
        {"reference-after-a-lead-byte-kept", "<a v='\x81&lt;x'>\x81&lt;</a>", "<> |   <a> @v=\\x81&lt;x #\\x81&lt;", 1},
        {"pair-then-reference-decoded", "<a>\x82\xA0&amp;</a>", "<> |   <a> #\\x82\\xa0&", 1},
    });
}

}  // namespace
