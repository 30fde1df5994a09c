// The subcommands of kbkey. Each gets the arguments after its own name and returns the exit
// status: 0 done with nothing to report, 1 something reported (check's mistakes) or the output
// could not be written, NotReadStatus for a FILE that is not read, 2 a usage error.
#pragma once

#include "bindings/binding_names.h"
#include "bindings/binding_table.h"
#include "tools/check/findings.h"

#include <string>

int RunTree(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunList(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunSpy(int argc, char** argv);  // Windows only

// Sets the ANSI code page for the rest of the run where the platform lets a program choose it
// (the simulated layer); false when it cannot.
bool SelectCodePage(unsigned codePage);

// The usage lines, and a usage error: "kbkey: MESSAGE" and the usage lines on standard error; returns 2.
extern const char UsageText[];
int UsageError(const std::string& message);

// What kbkey help prints, and each command's own help (kbkey help COMMAND, kbkey COMMAND --help);
// FileLeftOutText follows the help of every command that reads a FILE.
extern const char HelpText[];
extern const char FileLeftOutText[];
extern const char CheckHelp[];
extern const char ListHelp[];
extern const char SpyHelp[];
extern const char DumpHelp[];
extern const char TreeHelp[];
extern const char HelpHelp[];

// The path of BindingFileName in the folder of this program (kbkey.exe, the folder that holds the
// keybind.dll whose file a user checks), the FILE of a command that is given none. False, with
// error saying why, when that path cannot be had.
bool OwnBindingFile(std::string& path, std::string& error);

// The exit status of every command for a FILE from which nothing is read.
const int NotReadStatus = 2;

// Why nothing was read from path, as kbkey check says it ("FILE: error: the file cannot be opened:
// No such file or directory"), on standard error; returns NotReadStatus.
int ReportNotRead(const char* path, const CheckDiagnostic& unread);

// The table as kbkey dump prints it: "mode N" and the three quoted filters, then one line per
// binding, "  0xTTTT:" and a space and "0xCCCC" for each code of the sequence, and " replace" at
// the end of a binding that replaces its trigger.
std::string FormatBindingTable(const BindingModeList& table);
