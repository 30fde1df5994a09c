// Loading a document from a file on disk.
#include "xml/xml_file.h"

#include "xml/xml_node.h"

#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The file's tree as text, or "null" when LoadXmlFile refuses it.
std::string Load(const std::string& path) {
    std::unique_ptr<XmlNode> root(LoadXmlFile(path.c_str()));
    return root ? TreeText(*root) : "null";
}

TEST(LoadXmlFile, ReadsOrRefusesFiles) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        const char* tree;
    };
    const Case cases[] = {
        {"empty-file-is-refused", "", "null"},
        {"whitespace-only-gives-an-empty-root", " \r\n\t\n", "<>"},
        {"text-only-gives-the-root-its-text", "RIGHT\n", "<> #RIGHT\\x0a"},
        {"first-byte-less-than-without-greater-than-is-refused", "<keybind mode='x'", "null"},
        {"same-after-a-space-gives-an-empty-root", " <keybind mode='x'", "<>"},
        {"same-after-a-line-feed-gives-an-empty-root", "\n<keybind mode='x'", "<>"},
        {"cut-inside-a-tag-keeps-the-elements-before",
         "<keybind><mode cls='Edit'><command type='keyseq' trigger='C-f'>RIGHT</command><command ty",
         "<> |   <keybind> |     <mode> @cls=Edit |       <command> @trigger=C-f @type=keyseq #RIGHT"},
        {"missing-end-tags-stay-open", "<keybind><mode cls='Edit'>", "<> |   <keybind> |     <mode> @cls=Edit"},
        {"single-byte-file", "x", "<> #x"},
        {"single-less-than-is-refused", "<", "null"},
    };
    for (const Case& c : cases) {
        TempFile file(c.bytes);
        EXPECT_EQ(Load(file.Path()), c.tree) << c.behaviour;
    }
}

TEST(LoadXmlFile, DeclarationAndCommentsChangeNothing) {
    const std::string plain =
        "<keybind><mode cls='Edit'><command type='keyseq' trigger='C-f'>RIGHT</command></mode></keybind>";
    const std::string annotated =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
        "<!-- bindings for edit controls -->\r\n"
        "<keybind>\r\n"
        "  <!-- Emacs-like movement -->\r\n"
        "  <mode cls='Edit'>\r\n"
        "    <command type='keyseq' trigger='C-f'>RIGHT</command><!-- forward -->\r\n"
        "  </mode>\r\n"
        "</keybind>\r\n";
    TempFolder folder;
    const std::string expected = Load(folder.Write("plain.xml", plain));
    EXPECT_EQ(expected,
              "<> |   <keybind> |     <mode> @cls=Edit |       <command> @trigger=C-f @type=keyseq #RIGHT");
    EXPECT_EQ(Load(folder.Write("annotated.xml", annotated)), expected);
}

TEST(LoadXmlFile, PathsThatAreNoReadableFile) {
    TempFolder folder;
    EXPECT_EQ(Load(folder.PathOf("kbkey.xml")), "null") << "missing-file";
    EXPECT_EQ(Load(folder.PathOf("missing") + "/kbkey.xml"), "null") << "missing-folder";
    EXPECT_EQ(Load(folder.Path()), "null") << "folder-is-no-file";
}

TEST(LoadXmlFile, BackslashesSeparateFolders) {
    TempFile file("<a/>");
    std::string path = file.Path();
    for (char& c : path)
        if (c == '/') c = '\\';
    EXPECT_EQ(Load(path), "<> |   <a/>");
}

// The file is released before LoadXmlFile returns, and the tree holds copies of everything.
TEST(LoadXmlFile, FileIsFreeAgainAndTheTreeOwnsItsBytes) {
    TempFolder folder;
    const std::string path = folder.Write("kbkey.xml", "<a x='1'>text</a>");
    std::unique_ptr<XmlNode> root(LoadXmlFile(path.c_str()));
    ASSERT_NE(root.get(), nullptr);

    {
        std::ofstream again(path, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(again.is_open()) << "the file cannot be opened for writing after the load";
        again << "<b y='2'>other</b>";
        again.close();
        EXPECT_TRUE(again.good());
    }
    EXPECT_EQ(std::remove(path.c_str()), 0) << "the file cannot be removed after the load";
    EXPECT_EQ(TreeText(*root), "<> |   <a> @x=1 #text");
}

// The same file on each code page: on 932 a lead byte takes the byte after it along, so the
// reference behind 0x81 stays as it is; on 1252 every byte stands alone. A run checks the rows of
// the code pages it can use (natively all; under Wine the one the locale gives).
TEST(LoadXmlFile, CodePageDecidesWhatALeadByteTakesAlong) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        const char* tree;
    };
    const Case cases[] = {
        {"double-byte-code-page-decodes-by-pairs", 932, "<> |   <a> @v=\\x81&amp; #\\x82\\xa0<"},
        {"single-byte-code-page-decodes-after-high-bytes", 1252, "<> |   <a> @v=\\x81& #\\x82\\xa0<"},
    };
    TempFile file("<a v='\x81&amp;'>\x82\xA0&lt;</a>");
    int checked = 0;
    for (const Case& c : cases) {
        if (!UseCodePage(c.codePage)) continue;
        EXPECT_EQ(Load(file.Path()), c.tree) << c.behaviour;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "runs on the ANSI code page 932 or 1252";
}

// Building, loading and destroying use no recursion: a chain of a million nested elements, made
// by hand, built from bytes or loaded from a file, is there whole and goes again without
// exhausting the stack or leaving an element behind (the sanitizer build checks the latter).
TEST(MillionNestedElements, AreBuiltWalkedAndDestroyed) {
    const int depth = 1000000;
    std::string bytes;
    bytes.reserve(9 * depth + 8);
    for (int i = 0; i < depth; ++i) bytes += "<a d='x'>";
    bytes += "end";
    const TempFile file(bytes);
    struct Case {
        const char* behaviour;
        std::unique_ptr<XmlNode> (*make)(const std::string& bytes, const TempFile& file);
    };
    const Case cases[] = {
        {"made-with-add-child",
         [](const std::string&, const TempFile&) {
             auto root = std::make_unique<XmlNode>();
             XmlNode* node = root.get();
             for (int i = 0; i < depth; ++i) {
                 node = node->AddChild("a");
                 node->SetAttribute("d", "x");
             }
             node->SetText("end", static_cast<unsigned>(-1));
             return root;
         }},
        {"built-from-bytes",
         [](const std::string& b, const TempFile&) {
             return std::unique_ptr<XmlNode>(BuildXmlDocument(b.data(), b.data() + b.size()));
         }},
        {"loaded-from-a-file",
         [](const std::string&, const TempFile& f) { return std::unique_ptr<XmlNode>(LoadXmlFile(f.c_str())); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XmlNode> root = c.make(bytes, file);
        ASSERT_NE(root, nullptr) << c.behaviour;
        const XmlNode* node = root.get();
        int levels = 0;
        while (!node->Children().empty()) {
            ASSERT_EQ(node->Children().size(), 1u) << c.behaviour << " at depth " << levels;
            node = node->Children().front();
            ++levels;
            ASSERT_EQ(node->GetAttribute("d"), "x") << c.behaviour << " at depth " << levels;
        }
        EXPECT_EQ(levels, depth) << c.behaviour;
        EXPECT_STREQ(node->GetText(), "end") << c.behaviour;
        root.reset();
    }
}

}  // namespace
