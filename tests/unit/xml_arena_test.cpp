// The document's arena under the tree: allocations across blocks and larger than a block, the
// sorted attribute lists as they grow, and the table that shares repeated names.
#include "xml/xml_node.h"

#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"
#include "xml/xml_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(XmlArena, AllocationsAcrossBlocksKeepTheirBytes) {
    XmlNode owner;
    XmlArena arena(&owner);
    // Well past the first blocks (4, 8, 16, 32 KB, then 64 KB each), in sizes that leave a block's
    // end unused, with alignments of 1 to 16.
    struct Piece {
        unsigned char* bytes;
        size_t size;
    };
    std::vector<Piece> pieces;
    size_t total = 0;
    for (unsigned i = 0; total < 400000; ++i) {
        const size_t size = 1 + (i * 37) % 300;
        const size_t align = size_t(1) << (i % 5);
        auto* p = static_cast<unsigned char*>(arena.Allocate(size, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << "aligned-as-asked";
        for (size_t k = 0; k < size; ++k) p[k] = static_cast<unsigned char>(i + k);
        pieces.push_back(Piece{p, size});
        total += size;
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t k = 0; k < pieces[i].size; ++k)
            ASSERT_EQ(pieces[i].bytes[k], static_cast<unsigned char>(i + k)) << "no-piece-overlaps-another";
}

TEST(XmlArena, StringsLongerThanABlock) {
    const std::string longText(200000, 'x');
    const std::string longValue = std::string(70000, 'v') + "&amp;" + std::string(70000, 'w');
    const std::string decodedValue = std::string(70000, 'v') + "&" + std::string(70000, 'w');

    XmlNode node;
    node.SetAttribute("short", "before");
    node.SetText(longText.c_str(), static_cast<unsigned>(-1));
    node.SetAttribute("after", "the-long-text");
    EXPECT_EQ(std::string(node.GetText()), longText) << "set-text-longer-than-a-block";
    EXPECT_STREQ(node.GetAttributeCStr("short"), "before") << "earlier-strings-stay";
    EXPECT_STREQ(node.GetAttributeCStr("after"), "the-long-text") << "later-strings-go-on";

    const std::string file = "<a v='" + longValue + "'>" + longText + "</a><b x='1'>t</b>";
    std::unique_ptr<XmlNode> root(BuildXmlDocument(file.data(), file.data() + file.size()));
    ASSERT_NE(root, nullptr);
    const XmlNode* a = root->FindChild("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttribute("v"), decodedValue) << "value-longer-than-a-block-decoded";
    EXPECT_EQ(std::string(a->GetText()), longText) << "text-longer-than-a-block";
    EXPECT_EQ(TreeText(*root).substr(TreeText(*root).rfind(" | ")), " |   <b> @x=1 #t") << "what-follows-is-whole";
}

// Attribute lists of up to 300 names, set in a scrambled order with some names set again: the list
// holds each name once, with its last value, in the order of XmlNameLess, and finds every one. Long
// lists out of order are sorted when first read; the reads here come after all the setting.
TEST(XmlArena, AttributeListsGrowSortedWithTheLastValueOfEachName) {
    std::vector<std::string> names = {"type", "trigger", "cls", "parentcls", "topcls", "replace", "a", "ab",
                                      "", "B", "\xA9", "z", "zz", "m", "mode", "x1", "x10", "x2", "y", "Y"};
    for (int i = 0; i < 280; ++i) names.push_back("n" + std::to_string(i * 7919 % 1000));
    for (size_t count : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 16u, 17u, 20u, 40u, 300u}) {
        XmlNode node;
        std::map<std::string, std::string> expected;  // std::string's order is the names' order
        uint32_t seed = 29 + static_cast<uint32_t>(count);
        for (size_t step = 0; step < 3 * count; ++step) {
            seed = seed * 1103515245u + 12345u;
            const std::string& name = names[(seed >> 16) % count];
            const std::string value = "v" + std::to_string(step);
            node.SetAttribute(name.c_str(), value.c_str());
            expected[name] = value;
        }
        std::map<std::string, std::string> listed;
        std::vector<std::string> order;
        for (const XmlAttribute& attribute : node.Attributes()) {
            order.emplace_back(attribute.Name());
            listed[std::string(attribute.Name())] = std::string(attribute.Value());
            EXPECT_EQ(attribute.value[attribute.valueLength], '\0') << "values-are-nul-terminated";
        }
        std::vector<std::string> sorted;
        for (const auto& e : expected) sorted.push_back(e.first);
        EXPECT_EQ(order, sorted) << "listed-in-name-order, " << count << " names";
        EXPECT_EQ(listed, expected) << "each-name-once-with-its-last-value, " << count << " names";
        for (const auto& e : expected)
            EXPECT_STREQ(node.GetAttributeCStr(e.first.c_str()), e.second.c_str()) << "found-by-search: " << e.first;
        EXPECT_FALSE(node.HasAttribute("absent"));
        EXPECT_FALSE(node.HasAttribute("typ")) << "prefix-of-a-name";
    }
}

// More names than the table has slots, in turns: names whose slots collide take them from one
// another, and every element and attribute keeps its own name all the same.
TEST(XmlArena, NamesThatCollideInTheTableStayApart) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("n" + std::to_string(i % 10) + std::to_string(i));
    XmlNode root;
    std::vector<std::pair<XmlNode*, std::string>> made;
    for (int round = 0; round < 3; ++round)
        for (const std::string& name : names) {
            XmlNode* child = root.AddChild(name.c_str());
            ASSERT_NE(child, nullptr);
            child->SetAttribute(name.c_str(), "v");
            child->SetAttribute("type", name.c_str());
            made.emplace_back(child, name);
        }
    for (const auto& m : made) {
        EXPECT_EQ(m.first->GetName(), m.second) << "element-keeps-its-name";
        EXPECT_EQ(m.first->GetName().data()[m.second.size()], '\0') << "names-are-nul-terminated";
        ASSERT_EQ(m.first->Attributes().size(), 2u);
        EXPECT_STREQ(m.first->GetAttributeCStr(m.second.c_str()), "v") << "attribute-keeps-its-name";
        EXPECT_EQ(m.first->GetAttribute("type"), m.second);
    }

    // A name met again while its slot still holds it is the same copy.
    XmlNode* first = root.AddChild("command");
    XmlNode* second = root.AddChild("command");
    EXPECT_EQ(first->GetName().data(), second->GetName().data()) << "a-repeated-name-is-copied-once";
}

}  // namespace
