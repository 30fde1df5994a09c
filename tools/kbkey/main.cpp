// kbkey: shows how keybind reads a binding file, checks it, and (on Windows) spies on windows.
#include "tools/kbkey/commands.h"

#include "keybind_version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Printed by --help alone, after UsageText and an empty line; a usage error does not print it. A
// new row in Commands needs its entry here by hand.
const char Help[] =
    "kbkey shows what keybind makes of a binding file (kbkey.xml).\n"
    "\n"
    "  tree FILE    print the element tree the module's XML reader builds from FILE\n"
    "  dump FILE    print the binding table the module builds from FILE, in hex\n"
    "  list FILE    print what the module does with FILE, in the key notation: each\n"
    "               mode in the order the module tries them, with its filters, then\n"
    "               one line per binding, trigger and keys (\"C-k    S-END DELETE\");\n"
    "               \"replaces\" where the trigger is swallowed, and a note on each\n"
    "               binding that never fires (replaced by a later one, or in a mode\n"
    "               that an earlier mode hides)\n"
    "  check FILE   report mistakes in FILE as FILE:LINE:COL: error|warning: message\n"
    "  spy          print the class names of the focus window, its parent and the\n"
    "               foreground window whenever they change (Ctrl+C stops)\n"
    "  --version    print kbkey's version\n"
    "\n"
    "  --cp 1252|932  read with this ANSI code page (default 1252); on Windows the\n"
    "                 system's own code page is used\n"
    "\n"
    "Exit status: 0 done, with nothing to report; 1 check reported mistakes; 2 a usage\n"
    "error, or FILE not read: every command then says why as FILE: error: REASON.\n";

struct Command {
    const char* name;
    // Gets only what follows the subcommand's name, so argc may be 0; its result becomes the exit
    // status of the process.
    int (*run)(int argc, char** argv);
};

// Names are matched whole and case-sensitively. spy has a row on every platform: where it cannot
// run, RunSpy itself answers with a usage error.
const Command Commands[] = {
    {"tree", RunTree},
    {"dump", RunDump},
    {"list", RunList},
    {"check", RunCheck},
    {"spy", RunSpy},
};

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    // Seen only as the first argument; whatever follows it is ignored.
    if (i < argc && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
        std::fputs(UsageText, stdout);
        std::fputs("\n", stdout);
        std::fputs(Help, stdout);
        return 0;
    }
    // Counts only when it stands alone; with more arguments it ends as an unknown subcommand.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // KB_VERSION has to be a string literal, since it is joined to the text at compile time.
        std::puts("kbkey " KB_VERSION);
        return 0;
    }
    if (i < argc && std::strcmp(argv[i], "--cp") == 0) {
        if (i + 1 >= argc) return UsageError("--cp needs a code page, 1252 or 932");
        const char* cp = argv[i + 1];
        // Comparing the text first means atoi sees only these two spellings; "0932" is refused.
        if (std::strcmp(cp, "1252") != 0 && std::strcmp(cp, "932") != 0)
            return UsageError(std::string("unknown code page '") + cp + "' (1252 or 932)");
        // Has to come before the subcommand runs, because decoding FILE depends on the code page.
        // On Windows even 1252 ends here with status 2.
        if (!SelectCodePage(static_cast<unsigned>(std::atoi(cp))))
            return UsageError("--cp: this system's own code page is used here");
        i += 2;
    }
    if (i >= argc) return UsageError("no subcommand");
    // For "kbkey --cp 932 dump F", argc is 5 and i is 3, so RunDump gets argc 1 and argv[0] "F".
    for (const Command& c : Commands)
        if (std::strcmp(argv[i], c.name) == 0) return c.run(argc - i - 1, argv + i + 1);
    return UsageError(std::string("unknown subcommand '") + argv[i] + "'");
}
