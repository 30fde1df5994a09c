// The usage text and usage errors of kbkey, shared by its subcommands.
#include "tools/kbkey/commands.h"

#include "tools/check/binding_check.h"

#include <cstdio>

// Each line carries its own newline, the last included, since UsageError prints this text last and
// adds none.
const char UsageText[] =
    "usage: kbkey [--cp 1252|932] tree FILE\n"
    "       kbkey [--cp 1252|932] dump FILE\n"
    "       kbkey [--cp 1252|932] list FILE\n"
    "       kbkey [--cp 1252|932] check FILE\n"
    "       kbkey spy [--count N]          (Windows only)\n";

int ReportNotRead(const char* path, const CheckDiagnostic& unread) {
    // Buffered output goes out first, so it precedes the diagnostic when both streams share a
    // terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", FormatDiagnostic(path, unread).c_str());
    return NotReadStatus;
}

// Returns the status, so a subcommand can report and leave in one statement, as RunTree does.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "kbkey: %s\n%s", message.c_str(), UsageText);
    return 2;
}

