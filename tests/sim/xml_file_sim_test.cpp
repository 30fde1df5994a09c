// LoadXmlFile leaves no file, mapping or view open, whatever it makes of the file.
#include "xml/xml_file.h"

#include "platform/sim_win32.h"
#include "xml/xml_node.h"

#include "tests/support/temp_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(LoadXmlFileSim, NothingStaysOpen) {
    struct Case {
        const char* behaviour;
        const char* bytes;  // null: no such file
        bool read;
    };
    const Case cases[] = {
        {"missing-file", nullptr, false},
        {"empty-file", "", false},
        {"refused-by-the-scan", "<keybind", false},
        {"whitespace-only", "  \n", true},
        {"whole-document", "<keybind><mode/></keybind>", true},
        {"cut-inside-a-tag", "<keybind><mode cls='", true},
    };
    // Each case gets its own folder, so a kbkey.xml written for one row can't be found by the
    // missing-file row or a later one.
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = c.bytes ? folder.Write("kbkey.xml", c.bytes) : folder.PathOf("kbkey.xml");
        std::unique_ptr<XmlNode> root(LoadXmlFile(path.c_str()));
        EXPECT_EQ(root != nullptr, c.read) << c.behaviour;
        // root is still alive here, so a zero count also shows that the returned tree keeps no
        // mapping or view open behind it.
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
    // A folder's own path exists but is no file to read, so this takes a different failure path
    // from a missing name.
    TempFolder folder;
    EXPECT_EQ(LoadXmlFile(folder.Path().c_str()), nullptr) << "folder";
    EXPECT_EQ(sim::OpenFileObjects(), 0) << "folder";
}

}  // namespace
