// kbkey list FILE: what the module will do with FILE, in the notation the user writes: each mode
// in the order the module tries them, then one line per binding, with a note on each binding that
// can never fire (binding_list.h). FILE is read as kbkey check reads it, which is how the module
// reads kbkey.xml. Exit status: 0 listed, 2 FILE not read (standard error says why).
#include "tools/kbkey/commands.h"

#include "tools/check/binding_check.h"
#include "tools/check/binding_list.h"

#include <cstdio>
#include <string>

int RunList(int argc, char** argv) {
    if (argc != 1) return UsageError(argc == 0 ? "list needs a FILE" : "list takes one FILE");
    const char* path = argv[0];
    const BindingCheck check = CheckBindingFile(path);
    if (!check.read) return ReportNotRead(path, check.diagnostics.front());
    for (const std::string& line : BindingListLines(check)) std::printf("%s\n", line.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
