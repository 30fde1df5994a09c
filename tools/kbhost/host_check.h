// What the hosts make of a check of the binding file: kbkey check's BindingCheck, asked in the
// words that kbhost and kbhostw show it in. Portable, so that these texts and the host model
// (host_model.h) are tested natively.
#pragma once

#include "bindings/binding_table.h"
#include "tools/check/binding_check.h"

#include <string>
#include <vector>

// A check of the binding file at path, and what the hosts say of it.
struct HostCheck {
    std::string path;
    BindingCheck check;

    // Each finding as kbkey check prints it; and without the path ("3:42: error: ..."), for a
    // window that names the file once at its top.
    std::vector<std::string> Lines() const;
    std::vector<std::string> RelativeLines() const;
    // The modes and bindings as kbkey list prints them.
    std::vector<std::string> Bindings() const;
    // False: the module binds no keys (the file is not read).
    bool Read() const { return check.read; }
    // A binding feeds back into its own trigger: the hook must not be installed.
    bool Feedback() const { return check.read && check.feedback; }
    // The file may end before its end was written (a save still under way): never applied.
    bool CutOff() const { return check.read && check.cutOff; }
    int Errors() const { return CountDiagnostics(check, CheckSeverity::Error); }
    int Warnings() const { return CountDiagnostics(check, CheckSeverity::Warning); }
    bool HasMistakes() const { return !check.diagnostics.empty(); }
};

// Checks the binding file at path as kbkey check does (ReadBindingFile). With bytes, the file is
// read once, into bytes, and the check is of those bytes: what is published is what was checked;
// bytes is left empty when nothing is read.
HostCheck CheckHostBindings(const char* path, std::string* bytes = nullptr);

// "1 error and 2 warnings".
std::string CountText(int errors, int warnings);

// "13 bindings in 1 mode", "1 binding in 1 mode", "no bindings".
std::string BindingsText(const HostCheck& check);

// "13 bindings in 1 mode are in use", "1 binding in 1 mode is in use", "no bindings are in use".
std::string InUseText(const HostCheck& check);

// Why a file is not applied, in a few words: "1 error and 0 warnings", "a binding feeds back into
// its own trigger", "it looks cut off before its end", "the module cannot read it".
std::string MistakesText(const HostCheck& check);

// After a saved file was checked: "applied PATH: 12 bindings in 2 modes are in use", with the
// counts of its findings when it has any.
std::string AppliedText(const HostCheck& check);

// After a file was checked and not published: "not applied: WHY; the bindings in use stay as they
// were".
// kept says what stays in use instead.
std::string NotAppliedText(const HostCheck& check,
                           const std::string& kept = "the bindings in use stay as they were");

// "the module binds no keys: it cannot read PATH".
std::string UnreadText(const std::string& path);

// Why a file that feeds back is not installed: "not installing the hook: a binding in PATH feeds
// back ..., fix the file and " followed by remedy (what to do then).
std::string RefusalText(const std::string& path, const char* remedy);
