// kbkey list FILE: what the module will do with FILE, in the notation the user writes: each mode
// in the order the module tries them, then one line per binding, with a note on each binding that
// can never fire (binding_list.h). FILE is read as kbkey check reads it, which is how the module
// reads kbkey.xml. Exit status: 0 listed, 1 FILE not read.
#include "tools/kbkey/commands.h"

#include "tools/check/binding_check.h"
#include "tools/check/binding_list.h"

#include <cstdio>

int RunList(int argc, char** argv) {
    if (argc != 1) return UsageError(argc == 0 ? "list needs a FILE" : "list takes one FILE");
    const char* path = argv[0];
    const BindingCheck check = CheckBindingFile(path);
    if (!check.read) {
        const std::string why = check.diagnostics.empty() ? std::string() : ": " + check.diagnostics.front().message;
        std::fprintf(stderr, "kbkey: %s: not read%s\n", path, why.c_str());
        return 1;
    }
    for (const std::string& line : BindingListLines(check)) std::printf("%s\n", line.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
