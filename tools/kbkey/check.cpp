// kbkey check FILE: reads FILE as the module reads kbkey.xml and reports, one line each,
// FILE:LINE:COLUMN: error|warning: MESSAGE for what will not do what it seems to say.
// Exit status: 0 nothing to report, 1 something reported, 2 FILE not read at all (the first line
// says why) or the report could not be written.
#include "tools/kbkey/commands.h"

#include "tools/check/binding_check.h"

#include <cstdio>

int RunCheck(int argc, char** argv) {
    if (argc != 1) return UsageError(argc == 0 ? "check needs a FILE" : "check takes one FILE");
    const char* path = argv[0];
    const BindingCheck check = CheckBindingFile(path);
    for (const CheckDiagnostic& d : check.diagnostics) std::printf("%s\n", FormatDiagnostic(path, d).c_str());
    if (std::fflush(stdout) != 0) return 2;
    if (!check.read) return NotReadStatus;
    return check.diagnostics.empty() ? 0 : 1;
}
