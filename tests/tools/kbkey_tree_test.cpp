// kbkey tree: the element tree of a file, as the module's XML reader builds it.
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole program is under test: the bytes go through a real file and a real run, and the output
// is compared whole, so a changed space or order fails a row. The rows fix the form of a line: two
// spaces of indent a level, the quoted name, the attributes sorted, the text last. The root has
// the empty name.
TEST(KbkeyTree, PrintsOneLinePerElement) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        std::string printed;
    };
    // Two levels of escaping meet in the expected strings. In the quoting row v holds a backslash
    // and a quote; kbkey puts a backslash before both, which makes four characters, and C++ takes
    // eight to write them. In the nesting row <mode/> is an element named "mode/", and the
    // whitespace between elements gives no #text, though "just text" keeps its newline.
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        TempFile file(c.bytes);
        KbkeyRun run = RunKbkey({"tree", file.Path()});
        EXPECT_EQ(run.status, 0) << c.behaviour;
        EXPECT_EQ(run.out, c.printed) << c.behaviour;
        EXPECT_EQ(run.err, "") << c.behaviour;
    }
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
