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

TEST(LoadXmlFile, MillionNestedElements) {
    std::string bytes;
    for (int i = 0; i < 1000000; ++i) bytes += "<a>";
    TempFile file(bytes);
    std::unique_ptr<XmlNode> root(LoadXmlFile(file.c_str()));
    ASSERT_NE(root.get(), nullptr);
    int levels = 0;
    for (const XmlNode* node = root.get(); !node->Children().empty(); node = node->Children().front()) ++levels;
    EXPECT_EQ(levels, 1000000);
}

TEST(LoadXmlFile, DoubleByteCodePageDecodesByPairs) {
    REQUIRE_CODE_PAGE(932);
    TempFile file("<a v='\x81&amp;'>\x82\xA0&lt;</a>");
    EXPECT_EQ(Load(file.Path()), "<> |   <a> @v=\\x81&amp; #\\x82\\xa0<");
}

TEST(LoadXmlFile, SingleByteCodePageDecodesAfterHighBytes) {
    REQUIRE_CODE_PAGE(1252);
    TempFile file("<a v='\x81&amp;'>\x82\xA0&lt;</a>");
    EXPECT_EQ(Load(file.Path()), "<> |   <a> @v=\\x81& #\\x82\\xa0<");
}

}  // namespace
