// What the hosts make of a check of the binding file: kbkey check's BindingCheck, asked in the
// words that kbhost and kbhostw show it in. Portable, so that these texts and the tray's rules
// (tray_model.h) are tested natively.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/binding_check.h"

#include <string>
#include <vector>

// A check of the binding file at path, and what the hosts say of it.
struct HostCheck {
    std::string path;
    BindingCheck check;

    // Each finding as kbkey check prints it.
    std::vector<std::string> Lines() const;
    // The modes and bindings as kbkey list prints them.
    std::vector<std::string> Bindings() const;
    // False: the module binds no keys (the file is not read).
    bool Read() const { return check.read; }
    // A binding feeds back into its own trigger: the hook must not be installed.
    bool Feedback() const { return check.read && check.feedback; }
    int Errors() const { return CountDiagnostics(check, CheckSeverity::Error); }
    int Warnings() const { return CountDiagnostics(check, CheckSeverity::Warning); }
    bool HasMistakes() const { return !check.diagnostics.empty(); }
};

// Checks the binding file at path as kbkey check does (ReadBindingFile). With bytes, the file is
// read once, into bytes, and the check is of those bytes: what is published is what was checked;
// bytes is left empty when nothing is read.
HostCheck CheckHostBindings(const char* path, std::string* bytes = nullptr);

// What a host prints of a check as it starts: each finding, then "PROGRAM: N errors and N warnings
// in PATH (SHOWER shows them again)" when there are any, or "PROGRAM: the module binds no keys: it
// cannot read PATH". shower names what shows the findings again ("\"kbkey check\"").
std::vector<std::string> ReportLines(const char* program, const HostCheck& check, const char* shower);

// "1 error and 2 warnings".
std::string CountText(int errors, int warnings);

// "13 bindings in 1 mode are in use", "1 binding in 1 mode is in use", "no bindings are in use".
std::string InUseText(const HostCheck& check);

// After a saved file was checked: "applied PATH: 12 bindings in 2 modes are in use", with the
// counts of its findings when it has any.
std::string AppliedText(const HostCheck& check);

// After a saved file was checked and not published: "not applied: WHY; the bindings in use stay
// as they were".
std::string NotAppliedText(const HostCheck& check);

// "the module binds no keys: it cannot read PATH".
std::string UnreadText(const std::string& path);

// Why a file that feeds back is not installed: "not installing the hook: a binding in PATH feeds
// back ..., fix the file and " followed by remedy (what to do then).
std::string RefusalText(const std::string& path, const char* remedy);
