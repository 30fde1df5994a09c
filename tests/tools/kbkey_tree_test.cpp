// kbkey tree: the element tree of a file, as the module's XML reader builds it.
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A file's bytes and all that kbkey tree prints for it.
struct TreeCase {
    const char* behaviour;
    std::string bytes;
    std::string printed;
};

void ExpectPrinted(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        TempFile file(c.bytes);
        KbkeyRun run = RunKbkey({"tree", file.Path()});
        EXPECT_EQ(run.status, 0) << c.behaviour;
        EXPECT_EQ(run.out, c.printed) << c.behaviour;
        EXPECT_EQ(run.err, "") << c.behaviour;
    }
}

TEST(KbkeyTree, PrintsOneLinePerElement) {
    ExpectPrinted({
        {"root-then-element-with-attribute-and-text", "<a x='1'>hi</a>", "\"\"\n  \"a\" @\"x\"=\"1\" #text=\"hi\"\n"},
        {"nesting-indents-and-attributes-in-byte-order",
         "<keybind>\n <mode parentcls='Dlg' cls='Edit'>\n  <command type='keyseq' trigger='C-f'>RIGHT</command>\n"
         " </mode>\n <mode/>\n</keybind>\n",
         "\"\"\n"
         "  \"keybind\"\n"
         "    \"mode\" @\"cls\"=\"Edit\" @\"parentcls\"=\"Dlg\"\n"
         "      \"command\" @\"trigger\"=\"C-f\" @\"type\"=\"keyseq\" #text=\"RIGHT\"\n"
         "    \"mode/\"\n"},
        {"replace-is-an-attribute-like-any-other",
         "<keybind><mode replace='yes'><command type='keyseq' trigger='C-f' replace='no'>RIGHT</command></mode></keybind>",
         "\"\"\n"
         "  \"keybind\"\n"
         "    \"mode\" @\"replace\"=\"yes\"\n"
         "      \"command\" @\"replace\"=\"no\" @\"trigger\"=\"C-f\" @\"type\"=\"keyseq\" #text=\"RIGHT\"\n"},
        {"quoting-of-backslash-quote-control-and-high-bytes", "<a v='\\\"'>x\t\x01\x7f\xa9\xff</a>",
         "\"\"\n  \"a\" @\"v\"=\"\\\\\\\"\" #text=\"x\\x09\\x01\\x7f\\xa9\\xff\"\n"},
        {"root-text-of-a-text-only-file", "just text\n", "\"\" #text=\"just text\\x0a\"\n"},
        {"whitespace-only-file-prints-the-root", "\n\n", "\"\"\n"},
        {"empty-names-and-values", "< a=''>", "\"\"\n  \"\" @\"a\"=\"\"\n"},
        {"references-decoded-in-values-and-text", "<a v='&lt;&quot;'>&amp;&gt;</a>",
         "\"\"\n  \"a\" @\"v\"=\"<\\\"\" #text=\"&>\"\n"},
    });
}

// levels elements "n", each inside the one before, around inner: the first "n" is at depth 1.
std::string Nested(size_t levels, const std::string& inner) {
    std::string bytes;
    for (size_t i = 0; i < levels; ++i) bytes += "<n>";
    bytes += inner;
    for (size_t i = 0; i < levels; ++i) bytes += "</n>";
    return bytes;
}

// An element at a depth of up to 256 is indented two spaces a level; a deeper one's line starts
// with "[depth D] " instead.
TEST(KbkeyTree, DeepElementsShowTheirDepthAsANumber) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        size_t lines;
        std::string lastLines;
    };
    const std::string indent256(512, ' ');
    const Case cases[] = {
        {"depth-256-is-the-last-indented", Nested(255, "<a></a>"), 257,
         std::string(510, ' ') + "\"n\"\n" + indent256 + "\"a\"\n"},
        {"depth-257-is-the-first-numbered", Nested(256, "<a x='1'>hi</a>"), 258,
         indent256 + "\"n\"\n[depth 257] \"a\" @\"x\"=\"1\" #text=\"hi\"\n"},
        {"a-sibling-after-a-deep-branch-is-indented-again", "<top>" + Nested(300, "") + "<b></b></top>", 303,
         "[depth 300] \"n\"\n[depth 301] \"n\"\n    \"b\"\n"},
    };
    for (const Case& c : cases) {
        TempFile file(c.bytes);
        KbkeyRun run = RunKbkey({"tree", file.Path()});
        EXPECT_EQ(run.status, 0) << c.behaviour << run.err;
        EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines) << c.behaviour;
        ASSERT_GE(run.out.size(), c.lastLines.size()) << c.behaviour;
        EXPECT_EQ(run.out.substr(run.out.size() - c.lastLines.size()), c.lastLines) << c.behaviour;
    }
}

// A file of 1.4 MB nested 200,000 deep, whose indents of two spaces a level would come to 40 GB.
// Its 257 lines down to depth 256 are at most 512 spaces and "n" long, and the deeper ones no
// longer than the deepest, "[depth 200000] "n"".
TEST(KbkeyTree, OutputOfAVeryDeepFileGrowsWithItsLinesNotTheirDepth) {
    const size_t levels = 200000;
    TempFile file(Nested(levels, ""));
    KbkeyRun run = RunKbkey({"tree", file.Path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t lines = levels + 1;
    const size_t indentedLine = std::string(512, ' ').size() + std::string("\"n\"\n").size();
    const std::string deepest = "[depth 200000] \"n\"\n";
    EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')), lines);
    EXPECT_LE(run.out.size(), 257 * indentedLine + (lines - 257) * deepest.size());
    const std::string lastLines = "[depth 199999] \"n\"\n" + deepest;
    ASSERT_GE(run.out.size(), lastLines.size());
    EXPECT_EQ(run.out.substr(run.out.size() - lastLines.size()), lastLines);
}

// The code page option's usage errors; a wrong number of FILEs is every command's
// (kbkey_unread_test.cpp).
TEST(KbkeyTree, UsageErrorsExitTwo) {
    TempFile file("<a/>");
    // FILE exists in the first row, so the refusal comes from 437 and not from a missing file; the
    // second row ends where the value of --cp should follow.
    const std::vector<std::vector<std::string>> usages = {
        {"--cp", "437", "tree", file.Path()},
        {"--cp"},
    };
    for (const auto& args : usages) {
        KbkeyRun run = RunKbkey(args);
        std::string command;
        for (const std::string& a : args) command += a + " ";
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.out, "") << command;
        // A backward search from position 0 can match there alone, so 0 means that standard error
        // begins with the prefix; a prefix further in gives npos.
        EXPECT_EQ(run.err.rfind("kbkey: ", 0), 0u) << command << run.err;
        EXPECT_NE(run.err.find("usage: kbkey"), std::string::npos) << command << run.err;
    }
}

// The decoder follows the code page: on 932 a lead byte takes the ampersand after it along, so the
// reference stays as written; on the default 1252 it is decoded.
TEST(KbkeyTree, CodePageChangesTheDecoding) {
    // A hex escape runs on for as long as hex digits follow; the & ends it, so both are the one
    // byte 0x81.
    TempFile file("<a v='\x81&amp;'>\x81&lt;</a>");
    struct Case {
        const char* behaviour;
        std::vector<std::string> args;
        const char* printed;
    };
    const Case cases[] = {
        {"default-is-1252", {"tree", file.Path()}, "\"\"\n  \"a\" @\"v\"=\"\\x81&\" #text=\"\\x81<\"\n"},
        {"cp-1252", {"--cp", "1252", "tree", file.Path()}, "\"\"\n  \"a\" @\"v\"=\"\\x81&\" #text=\"\\x81<\"\n"},
        {"cp-932", {"--cp", "932", "tree", file.Path()}, "\"\"\n  \"a\" @\"v\"=\"\\x81&amp;\" #text=\"\\x81&lt;\"\n"},
    };
    for (const Case& c : cases) {
        KbkeyRun run = RunKbkey(c.args);
        EXPECT_EQ(run.status, 0) << c.behaviour << run.err;
        EXPECT_EQ(run.out, c.printed) << c.behaviour;
    }
}

}  // namespace
