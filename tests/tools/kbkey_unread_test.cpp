// A file that kbkey reads nothing from: every command says why in the same words, kbkey check's
// diagnostic about the file as a whole (check on standard output with its other findings, the
// others on standard error), and exits with the same status. What is not a regular file is not
// opened, so a named pipe does not keep kbkey waiting; a file that takes more memory than kbkey
// can have is reported as too large. And every command reads one FILE: given two, it reads nothing
// and makes the same usage error (given none, it reads the one beside it: kbkey_usage_test.cpp).
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

const char* const Commands[] = {"check", "dump", "tree", "list"};

// What the command printed where it says why: check on standard output, the others on standard
// error, with nothing on the other stream.
void ExpectNotRead(const std::string& command, const KbkeyRun& run, const std::string& line, const char* behaviour) {
    const bool check = command == "check";
    EXPECT_EQ(check ? run.out : run.err, line + "\n") << command << ": " << behaviour;
    EXPECT_EQ(check ? run.err : run.out, "") << command << ": " << behaviour;
    EXPECT_EQ(run.status, 2) << command << ": " << behaviour;
}

TEST(KbkeyUnread, EveryCommandSaysWhyInTheSameWordsAndExitsTwo) {
    enum class Kind { Missing, Bytes, Folder, NamedPipe };
    struct Case {
        const char* behaviour;
        Kind kind;
        const char* bytes;
        const char* expected;  // after "PATH"
    };
    const Case cases[] = {
        {"missing-file", Kind::Missing, nullptr, ": error: the file cannot be opened: No such file or directory"},
        {"empty-file", Kind::Bytes, "", ": error: the file is empty, so the module binds no keys"},
        {"refused-by-the-reader", Kind::Bytes, "<keybind mode='x'",
         ":1:1: error: the file begins with a \"<\" that no \">\" follows, so the module reads nothing from it"},
        {"folder", Kind::Folder, nullptr, ": error: the file cannot be opened: it is a folder"},
        {"named-pipe-is-not-opened", Kind::NamedPipe, nullptr,
         ": error: the file cannot be opened: it is a named pipe (FIFO), not a regular file"},
    };
    for (const Case& c : cases) {
        for (const char* command : Commands) {
            TempFolder folder;
            std::string path = folder.PathOf("kbkey.xml");
            if (c.kind == Kind::Bytes) path = folder.Write("kbkey.xml", c.bytes);
            if (c.kind == Kind::Folder) path = folder.Path();
            if (c.kind == Kind::NamedPipe) {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            }
            ExpectNotRead(command, RunKbkey({command, path}), path + c.expected, c.behaviour);
        }
    }
}

// A file of one mode with a million and a half attributes (about 15 MB): its element tree alone
// takes some hundred megabytes, and kbkey runs with 64 MB.
TEST(KbkeyUnread, FileTooLargeForTheMemoryIsReportedNotCrashedOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
#endif
    std::string bytes = "<keybind>\n  <mode cls=\"Edit\"";
    for (int i = 0; i < 1500000; ++i) bytes += " a" + std::to_string(i) + "=\"\"";
    bytes += ">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n  </mode>\n</keybind>\n";
    TempFile file(bytes);
    const std::string expected = file.Path() + ": error: the file is too large to read (" +
                                 std::to_string(bytes.size()) +
                                 " bytes): what it holds takes more memory than this program can have";
    for (const char* command : Commands)
        ExpectNotRead(command, RunKbkeyWithin(64 * 1024, {command, file.Path()}), expected, "too-large");
}

// Every command given two FILEs, whether they are there or not: a usage error (exit 2, "kbkey: WHY"
// and the usage lines on standard error), with nothing printed.
TEST(KbkeyUnread, WrongNumberOfFilesIsAUsageErrorOfEveryCommand) {
    TempFile file("<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode></keybind>\n");
    TempFolder missing;
    struct Case {
        const char* behaviour;
        std::vector<std::string> files;  // after the command
    };
    const Case cases[] = {
        {"two-files", {file.Path(), file.Path()}},
        {"two-files-that-are-not-there", {missing.PathOf("a.xml"), missing.PathOf("b.xml")}},
    };
    for (const Case& c : cases) {
        for (const char* command : Commands) {
            std::vector<std::string> args{command};
            args.insert(args.end(), c.files.begin(), c.files.end());
            std::string named = c.behaviour + std::string(": kbkey");
            for (const std::string& a : args) named += " " + a;
            const KbkeyRun run = RunKbkey(args);
            EXPECT_EQ(run.status, 2) << named;
            EXPECT_EQ(run.out, "") << named;
            EXPECT_EQ(run.err.rfind("kbkey: ", 0), 0u) << named << "\n" << run.err;
            EXPECT_NE(run.err.find("usage: kbkey"), std::string::npos) << named << "\n" << run.err;
        }
    }
}

}  // namespace
