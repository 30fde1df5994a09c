// Checking a binding file: it is read once, exactly as the module reads kbkey.xml (the same file
// mapping, the same scanner and builder, the same walk from document to binding table), which tell
// their observers what they read and pass over; whatever in it will not do what it seems to say is
// reported with the line and column where it starts. Shared by kbkey check and kbhost, which
// checks the file before it installs the hook.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/checked_mode.h"
#include "tools/check/findings.h"

#include <string>
#include <vector>

// What a check found.
struct BindingCheck {
    bool read = false;      // false: the module reads nothing from the file (missing, empty, refused)
    bool feedback = false;  // a binding's keys press its own trigger again, directly or through others
    bool cutOff = false;    // the file may end before its end was written (markup_check.h)
    std::vector<CheckDiagnostic> diagnostics;  // by position; findings about the whole file first
    BindingModeList table;                     // the binding table the module builds from the file
    std::vector<ListedMode> modes;             // modes[i]: where table[i] came from
};

// Reads path as the module reads its binding file and checks it (ReadBindingFile: what is not a
// regular file is not opened, and a file that takes more memory to check than this program can
// have is reported as too large). With bytes, the file is read once, into bytes, and the check is
// of those bytes, so that what a caller goes on to use is what was checked; bytes is left empty
// when nothing is read. Fills KeyNameTable.
BindingCheck CheckBindingFile(const char* path, std::string* bytes = nullptr);

// The same for bytes in memory, taken as a file's whole content (a file is never empty, so
// begin < end). Fills KeyNameTable.
BindingCheck CheckBindingDocument(const char* begin, const char* end);

// "PATH:LINE:COLUMN: error: MESSAGE", or "PATH: warning: MESSAGE" for the whole file.
std::string FormatDiagnostic(const std::string& path, const CheckDiagnostic& diagnostic);

// How many of the diagnostics have the given severity.
int CountDiagnostics(const BindingCheck& check, CheckSeverity severity);
