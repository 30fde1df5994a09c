// kbkey: shows how keybind reads a binding file, checks it, and (on Windows) spies on windows.
#include "tools/kbkey/commands.h"

#include "keybind_version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* help;
    bool readsFile;  // takes one FILE, the binding file beside kbkey when left out
};

// In the order of the help.
const Command Commands[] = {
    {"check", RunCheck, CheckHelp, true}, {"list", RunList, ListHelp, true},
    {"spy", RunSpy, SpyHelp, false},      {"dump", RunDump, DumpHelp, true},
    {"tree", RunTree, TreeHelp, true},
};

// The ways of asking for help that users bring from other programs: Unix's and Windows'.
bool IsHelpOption(const char* word) {
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "/?") == 0;
}

const Command* FindCommand(const char* name) {
    for (const Command& c : Commands)
        if (std::strcmp(name, c.name) == 0) return &c;
    return nullptr;
}

int PrintHelp(const char* text, bool readsFile) {
    std::fputs(text, stdout);
    if (readsFile) std::fputs(FileLeftOutText, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// kbkey help [COMMAND], kbkey --help [COMMAND].
int RunHelp(int argc, char** argv) {
    if (argc == 0) return PrintHelp(HelpText, false);
    if (argc > 1) return UsageError("help takes one COMMAND");
    if (std::strcmp(argv[0], "help") == 0 || IsHelpOption(argv[0])) return PrintHelp(HelpHelp, false);
    const Command* c = FindCommand(argv[0]);
    if (c == nullptr) return UsageError(std::string("no command named '") + argv[0] + "'");
    return PrintHelp(c->help, c->readsFile);
}

// A command that reads a FILE, given none: it reads the binding file in kbkey's own folder, the
// one a user at a prompt in keybind's folder means, and says which on standard error, so that
// what it prints on standard output stays as it is with a FILE. A check that finds nothing says
// so, where with a FILE it stays silent for scripts.
int RunOnOwnFile(const Command& c) {
    std::string path;
    std::string error;
    if (!OwnBindingFile(path, error)) return UsageError(error);
    std::fprintf(stderr, "kbkey: reading %s, the %s in kbkey's own folder\n", path.c_str(), BindingFileName);
    char* args[] = {&path[0], nullptr};
    const int status = c.run(1, args);
    if (c.run == RunCheck && status == 0) std::fprintf(stderr, "kbkey: no mistakes in %s\n", path.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kbkey " KB_VERSION);
        return 0;
    }
    if (i < argc && std::strcmp(argv[i], "--cp") == 0) {
        if (i + 1 >= argc) return UsageError("--cp needs a code page, 1252 or 932");
        const char* cp = argv[i + 1];
        if (std::strcmp(cp, "1252") != 0 && std::strcmp(cp, "932") != 0)
            return UsageError(std::string("unknown code page '") + cp + "' (1252 or 932)");
        if (!SelectCodePage(static_cast<unsigned>(std::atoi(cp))))
            return UsageError("--cp: this system's own code page is used here");
        i += 2;
    }
    if (i >= argc) return UsageError("no command");
    if (std::strcmp(argv[i], "help") == 0 || IsHelpOption(argv[i])) return RunHelp(argc - i - 1, argv + i + 1);
    const Command* c = FindCommand(argv[i]);
    if (c == nullptr) return UsageError(std::string("unknown command '") + argv[i] + "'");
    const int given = argc - i - 1;
    if (given == 1 && IsHelpOption(argv[i + 1])) return PrintHelp(c->help, c->readsFile);
    if (given == 0 && c->readsFile) return RunOnOwnFile(*c);
    return c->run(given, argv + i + 1);
}
