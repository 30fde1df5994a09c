// The document tree: building elements, finding children and attributes, walking with a cursor,
// and destroying a whole tree.
#include "xml/xml_node.h"

#include "tests/support/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The names of the children that a cursor over name visits, space-separated.
std::string Visit(const XmlNode& node, const char* name) {
    // Each pass takes its child from Next, which also moves the cursor on, so the loop header has
    // no step of its own. A child with an empty name is written as "(empty)"; otherwise it would
    // leave only a stray space in the result.
    std::string names;
    for (XmlChildCursor cursor = node.GetChildren(name); !cursor.AtEnd();) {
        const XmlNode* child = cursor.Next();
        if (!names.empty()) names += ' ';
        names += child->GetName().empty() ? "(empty)" : child->GetName();
    }
    return names;
}

TEST(XmlNode, NewElementAnswersEveryQueryAsEmpty) {
    XmlNode root;
    EXPECT_EQ(root.GetName(), "");
    // Absent text and attributes come back as a pointer to an empty string, not as null, so
    // callers can read the result without a check.
    ASSERT_NE(root.GetText(), nullptr);
    EXPECT_STREQ(root.GetText(), "");
    EXPECT_EQ(root.GetAttribute("cls"), "");
    ASSERT_NE(root.GetAttributeCStr("cls"), nullptr);
    EXPECT_STREQ(root.GetAttributeCStr("cls"), "");
    EXPECT_EQ(root.FindChild("mode"), nullptr);
    EXPECT_EQ(root.FindChild(""), nullptr);
    EXPECT_TRUE(root.GetChildren("mode").AtEnd());
    // A null name asks for every child, so an element without children has to be at its end here
    // too.
    EXPECT_TRUE(root.GetChildren(nullptr).AtEnd());

    XmlNode named("mode", "RIGHT");
    EXPECT_EQ(named.GetName(), "mode");
    EXPECT_STREQ(named.GetText(), "RIGHT");
}

TEST(XmlNode, AddChildAppendsInOrder) {
    XmlNode root;
    XmlNode* a = root.AddChild("a");
    XmlNode* b = root.AddChild("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(root.Children().back(), b);
    XmlNode* empty = root.AddChild("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetName(), "");
    EXPECT_STREQ(empty->GetText(), "");
    const XmlSpan<XmlNode*> children = root.Children();
    EXPECT_EQ(std::vector<XmlNode*>(children.begin(), children.end()), (std::vector<XmlNode*>{a, b, empty}));
}

TEST(XmlNode, FindsChildrenByExactName) {
    XmlNode root;
    XmlNode* first = root.AddChild("mode");
    root.AddChild("command");
    XmlNode* second = root.AddChild("mode");
    XmlNode* empty = root.AddChild("");
    // The last three names are near misses of "mode": another case, one letter more and one letter
    // less. None of them may match.
    root.AddChild("Mode");
    root.AddChild("modes");
    root.AddChild("mod");

    struct Case {
        const char* behaviour;
        const char* name;
        const XmlNode* found;
    };
    const Case cases[] = {
        {"first-of-two-same-named", "mode", first},
        {"empty-name-finds-only-empty-named", "", empty},
        {"case-differs", "MODE", nullptr},
        {"longer-name", "modex", nullptr},
        {"prefix-of-a-name", "mo", nullptr},
        {"absent", "keybind", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root.FindChild(c.name), c.found) << c.behaviour;
    // Both elements are called "mode", so the first row proves that the earlier one is found only
    // if the two pointers differ.
    EXPECT_NE(first, second);
}

TEST(XmlNode, CursorVisitsMatchingChildrenInOrder) {
    XmlNode root;
    for (const char* name : {"mode", "command", "mode", "", "Mode", "modes", "mod", "mode"}) root.AddChild(name);
    struct Case {
        const char* behaviour;
        const char* name;
        const char* visits;
    };
    // Null and the empty name both mean no filter here, so all eight children are visited.
    // FindChild differs: there an empty name matches only a child whose name is empty.
    const Case cases[] = {
        {"same-named-children-skipping-others", "mode", "mode mode mode"},
        {"null-name-visits-every-child", nullptr, "mode command mode (empty) Mode modes mod mode"},
        {"empty-name-visits-every-child", "", "mode command mode (empty) Mode modes mod mode"},
        {"single-match-in-the-middle", "command", "command"},
        {"case-differs", "MODE", ""},
        {"prefix-matches-nothing", "mo", ""},
        {"absent-name", "keybind", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Visit(root, c.name), c.visits) << c.behaviour;
}

TEST(XmlNode, CursorStandsOnTheNextMatchBeforeTheChildIsUsed) {
    XmlNode root;
    XmlNode* first = root.AddChild("mode");
    root.AddChild("other");
    XmlNode* second = root.AddChild("mode");
    XmlChildCursor cursor = root.GetChildren("mode");
    ASSERT_FALSE(cursor.AtEnd());
    EXPECT_EQ(cursor.Next(), first);
    ASSERT_FALSE(cursor.AtEnd());
    EXPECT_EQ(cursor.Next(), second);
    // The end shows as soon as the last match is handed out, without a further Next: the cursor
    // has already looked ahead for another "mode" and found none.
    EXPECT_TRUE(cursor.AtEnd());
    // Asked once more at the end, it hands out nothing and stays there.
    EXPECT_EQ(cursor.Next(), nullptr);
    EXPECT_TRUE(cursor.AtEnd());
}

TEST(XmlNode, Attributes) {
    XmlNode node("command", "");
    node.SetAttribute("type", "keyseq");
    node.SetAttribute("trigger", "C-f");
    // This replaces "C-f" rather than adding a second entry, so the four calls leave three
    // attributes: type, trigger and empty.
    node.SetAttribute("trigger", "C-b");
    node.SetAttribute("empty", "");

    struct Case {
        const char* behaviour;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"stored-value", "type", "keyseq"},
        {"second-value-wins", "trigger", "C-b"},
        {"empty-value-reads-as-empty", "empty", ""},
        {"absent-reads-as-empty", "cls", ""},
        {"case-differs", "Type", ""},
        {"prefix-of-a-name", "typ", ""},
        {"longer-than-a-name", "types", ""},
        {"empty-name", "", ""},
    };
    // The two getters must agree in each row. An absent name and a stored empty value read the
    // same through both, so neither tells the two apart.
    for (const Case& c : cases) {
        EXPECT_EQ(node.GetAttribute(c.name), c.value) << c.behaviour;
        ASSERT_NE(node.GetAttributeCStr(c.name), nullptr) << c.behaviour;
        EXPECT_STREQ(node.GetAttributeCStr(c.name), c.value) << c.behaviour;
    }
    EXPECT_EQ(node.Attributes().size(), 3u) << "setting a name twice keeps one attribute";
}

TEST(XmlNode, AttributesAreOrderedByUnsignedBytes) {
    XmlNode node;
    for (const char* name : {"b", "\xA9", "B", "a", "ab", ""}) node.SetAttribute(name, "v");
    std::vector<std::string> order;
    for (const XmlAttribute& attribute : node.Attributes()) order.emplace_back(attribute.Name());
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xA9"}));
    EXPECT_STREQ(node.GetAttributeCStr("\xA9"), "v");
}

TEST(XmlNode, SetTextReplacesTheWholeText) {
    struct Case {
        const char* behaviour;
        const char* first;
        const char* second;
        unsigned length;
        std::string text;
    };
    // As an unsigned length, -1 becomes the largest value, which SetText takes as "up to the NUL".
    // Other lengths count bytes, so 3 of "abcdef" gives "abc" and 0 clears the text.
    const Case cases[] = {
        {"second-text-replaces-first", "first", "second", static_cast<unsigned>(-1), "second"},
        {"minus-one-runs-to-the-nul", "x", "ab\0cd", static_cast<unsigned>(-1), "ab"},
        {"explicit-length-takes-that-many-bytes", "x", "abcdef", 3, "abc"},
        {"explicit-length-keeps-whitespace", "x", " a \n", 4, " a \n"},
        {"length-zero-empties", "x", "abc", 0, ""},
        {"empty-with-minus-one-empties", "x", "", static_cast<unsigned>(-1), ""},
    };
    for (const Case& c : cases) {
        XmlNode node;
        // The node gets a text beforehand so that appending would show: the first row would then
        // read "firstsecond".
        node.SetText(c.first, static_cast<unsigned>(-1));
        node.SetText(c.second, c.length);
        EXPECT_EQ(std::string(node.GetText()), c.text) << c.behaviour;
    }
}

TEST(XmlNode, DestroysABranchingTree) {
    // Several children at every level, so that the walk goes down, up and down again many times.
    auto root = std::make_unique<XmlNode>();
    // Holds the elements of the current depth as plain pointers; the tree under root owns them.
    std::vector<XmlNode*> level{root.get()};
    for (int depth = 0; depth < 6; ++depth) {
        std::vector<XmlNode*> next;
        for (XmlNode* parent : level)
            for (const char* name : {"x", "y", "z", "w"}) next.push_back(parent->AddChild(name));
        level = next;
    }
    // Six rounds of four children each give 4^6 = 4096 elements at the deepest level, and 5461 in
    // the whole tree with the root.
    EXPECT_EQ(level.size(), 4096u);
    // Destroying the root must take every descendant along. The pointers in level dangle from here
    // on and must not be used.
    root.reset();
    SUCCEED();
}

}  // namespace
