// kbkey as its users call it: with no FILE a command reads the kbkey.xml in kbkey's own folder
// (where keybind.dll reads it) and names that file; help comes for every way of asking (help,
// --help, -h, /?, and each command's), fits an 80-column console, and starts with the commands a
// user of keybind runs.
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const FileCommands[] = {"check", "list", "dump", "tree"};
const char* const AllCommands[] = {"check", "list", "spy", "dump", "tree", "help"};

const char CleanFile[] = "<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">RIGHT</command></mode></keybind>\n";
const char EnterIsNoKey[] =
    "<keybind>\n"
    "  <mode cls=\"Edit\">\n"
    "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
    "    <command type=\"keyseq\" trigger=\"C-x\">ENTER</command>\n"
    "  </mode>\n"
    "</keybind>\n";

// A copy of the kbkey binary in a folder of its own, as a user keeps kbkey.exe beside keybind.dll.
class KbkeyCopy {
public:
    KbkeyCopy() {
        namespace fs = std::filesystem;
        fs::copy_file(KBKEY_PATH, folder_.PathOf("kbkey"));
        fs::permissions(folder_.PathOf("kbkey"), fs::perms::owner_all);
    }
    KbkeyRun Run(const std::vector<std::string>& args) const {
        std::vector<std::string> words{folder_.PathOf("kbkey")};
        words.insert(words.end(), args.begin(), args.end());
        return RunProgram(words);
    }
    std::string BindingPath() const { return folder_.PathOf("kbkey.xml"); }
    void WriteBindings(const std::string& bytes) const { folder_.Write("kbkey.xml", bytes); }
    std::string ReadingLine() const { return "kbkey: reading " + BindingPath() + ", the kbkey.xml in kbkey's own folder\n"; }

private:
    TempFolder folder_;
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every line fits an 80-column console without wrapping onto the next row.
void ExpectFitsEightyColumns(const std::string& text, const std::string& named) {
    for (const std::string& line : LinesOf(text)) EXPECT_LT(line.size(), 80u) << named << ": " << line;
}

TEST(KbkeyOwnFile, CheckWithoutFileChecksTheFileBesideKbkeyAndNamesIt) {
    KbkeyCopy kbkey;
    kbkey.WriteBindings(EnterIsNoKey);
    KbkeyRun run = kbkey.Run({"check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kbkey.BindingPath() + ":4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?\n");
    EXPECT_EQ(run.err, kbkey.ReadingLine());

    kbkey.WriteBindings(CleanFile);
    run = kbkey.Run({"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kbkey.ReadingLine() + "kbkey: no mistakes in " + kbkey.BindingPath() + "\n");
}

// Without FILE each command prints what it prints with the file beside it named, and names it.
TEST(KbkeyOwnFile, EveryCommandWithoutFilePrintsWhatItPrintsForTheFileBesideIt) {
    KbkeyCopy kbkey;
    kbkey.WriteBindings(CleanFile);
    for (const char* command : {"list", "dump", "tree"}) {
        const KbkeyRun named = kbkey.Run({command, kbkey.BindingPath()});
        const KbkeyRun left = kbkey.Run({command});
        EXPECT_EQ(left.status, 0) << command;
        EXPECT_NE(left.out, "") << command;
        EXPECT_EQ(left.out, named.out) << command;
        EXPECT_EQ(left.err, kbkey.ReadingLine()) << command;
    }
}

// No kbkey.xml beside kbkey: every command names the file it looked for and says why it read
// nothing, as for a FILE that is not there.
TEST(KbkeyOwnFile, MissingFileBesideKbkeyIsNamedAndNotRead) {
    KbkeyCopy kbkey;
    const std::string why = kbkey.BindingPath() + ": error: the file cannot be opened: No such file or directory\n";
    for (const char* command : FileCommands) {
        const KbkeyRun run = kbkey.Run({command});
        const bool check = std::string(command) == "check";
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.out, check ? why : "") << command;
        EXPECT_EQ(run.err, kbkey.ReadingLine() + (check ? "" : why)) << command;
    }
}

TEST(KbkeyHelp, EveryWayOfAskingGivesTheOverviewOnOneScreen) {
    const KbkeyRun help = RunKbkey({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string>& asked :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"/?"}, {"--cp", "1252", "help"}}) {
        const KbkeyRun run = RunKbkey(asked);
        EXPECT_EQ(run.status, 0) << asked[0];
        EXPECT_EQ(run.out, help.out) << asked[0];
        EXPECT_EQ(run.err, "") << asked[0];
    }
    ExpectFitsEightyColumns(help.out, "kbkey help");
    // A default console shows 25 rows: the command, the help and the next prompt.
    EXPECT_LE(LinesOf(help.out).size(), 22u) << help.out;
    // The commands, each on a line of its own indented by two: check, list and spy first.
    std::vector<std::string> listed;
    for (const std::string& line : LinesOf(help.out))
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    ASSERT_GE(listed.size(), 3u) << help.out;
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 3), (std::vector<std::string>{"check", "list", "spy"}));
    for (const char* command : AllCommands)
        EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command << " is not in the help";
}

TEST(KbkeyHelp, EveryCommandHasItsHelpHoweverAsked) {
    for (const char* command : AllCommands) {
        const KbkeyRun help = RunKbkey({"help", command});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.err, "") << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: kbkey ") + command, 0), 0u) << command << ": " << help.out;
        ExpectFitsEightyColumns(help.out, std::string("kbkey help ") + command);
        for (const char* asking : {"--help", "-h", "/?"}) {
            const KbkeyRun run = RunKbkey({command, asking});
            EXPECT_EQ(run.status, 0) << command << " " << asking;
            EXPECT_EQ(run.out, help.out) << command << " " << asking;
            EXPECT_EQ(run.err, "") << command << " " << asking;
        }
    }
    for (const char* command : FileCommands)
        EXPECT_NE(RunKbkey({"help", command}).out.find("FILE left out is the kbkey.xml in kbkey's own folder"), std::string::npos)
            << command;
}

// A usage error shows the usage lines, which fit the console too, and exits 2.
TEST(KbkeyHelp, HelpOnWhatIsNoCommandIsAUsageError) {
    struct Case {
        const char* behaviour;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"no-command", {}},
        {"help-on-an-unknown-command", {"help", "chek"}},
        {"help-on-two-commands", {"help", "check", "list"}},
        {"unknown-command", {"chek"}},
    };
    for (const Case& c : cases) {
        const KbkeyRun run = RunKbkey(c.args);
        EXPECT_EQ(run.status, 2) << c.behaviour;
        EXPECT_EQ(run.out, "") << c.behaviour;
        EXPECT_EQ(run.err.rfind("kbkey: ", 0), 0u) << c.behaviour << ": " << run.err;
        EXPECT_NE(run.err.find("usage: kbkey"), std::string::npos) << c.behaviour << ": " << run.err;
        ExpectFitsEightyColumns(run.err, c.behaviour);
    }
}

}  // namespace
