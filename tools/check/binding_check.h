// Checking a binding file: it is read once, exactly as the module reads kbkey.xml (the same file
// mapping, the same scanner and builder, the same walk from document to binding table), which tell
// their observers what they read and pass over; whatever in it will not do what it seems to say is
// reported with the line and column where it starts. Shared by kbkey check and kbhost, which
// checks the file before it installs the hook.
#pragma once

#include "bindings/binding_table.h"

#include <string>
#include <vector>

enum class CheckSeverity { Error, Warning };

// One finding. line and column count from 1, the column in bytes; both are 0 for a finding
// about the file as a whole (it cannot be opened, it is empty).
struct CheckDiagnostic {
    int line;
    int column;
    CheckSeverity severity;
    std::string message;
};

// One command that bound a key, as the module's walk bound it.
struct ListedBinding {
    KeyCode trigger;
    Binding binding;  // what this command bound: a later one of the same trigger replaces it
    int line;         // where its trigger is written (its tag, when it has none)
    int replacedAt;   // the line of the later command of its mode that replaces it; 0 when none does
};

// Where one mode of the table came from, and every command of it that bound a key.
struct ListedMode {
    int line;  // its tag
    int hiddenBy;  // the number (from 1) of the first earlier mode that accepts every window that this
                   // one accepts, so that this one is never used; 0 when there is none
    std::vector<ListedBinding> bindings;  // in file order
};

// What a check found.
struct BindingCheck {
    bool read = false;      // false: the module reads nothing from the file (missing, empty, refused)
    bool feedback = false;  // a binding's keys press its own trigger again, directly or through others
    std::vector<CheckDiagnostic> diagnostics;  // by position; findings about the whole file first
    BindingModeList table;                     // the binding table the module builds from the file
    std::vector<ListedMode> modes;             // modes[i]: where table[i] came from
};

// Reads path as the module reads its binding file and checks it. Fills KeyNameTable.
BindingCheck CheckBindingFile(const char* path);

// The same for bytes in memory, taken as a file's whole content (a file is never empty, so
// begin < end). Fills KeyNameTable.
BindingCheck CheckBindingDocument(const char* begin, const char* end);

// "PATH:LINE:COLUMN: error: MESSAGE", or "PATH: warning: MESSAGE" for the whole file.
std::string FormatDiagnostic(const std::string& path, const CheckDiagnostic& diagnostic);

// How many of the diagnostics have the given severity.
int CountDiagnostics(const BindingCheck& check, CheckSeverity severity);
