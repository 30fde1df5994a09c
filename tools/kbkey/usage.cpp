// The usage text, the help of kbkey and of each command, and the usage errors, shared by the
// commands. Every line fits an 80-column console, and the overview fits one screen of it.
#include "tools/kbkey/commands.h"

#include "tools/check/binding_check.h"

#include <cstdio>

const char UsageText[] =
    "usage: kbkey [--cp 1252|932] check|list|dump|tree [FILE]\n"
    "       kbkey spy [--count N]          (Windows only)\n"
    "       kbkey help [COMMAND]           (also --help or /?, and COMMAND --help)\n";

// check, list and spy come first: they are what a user of keybind runs.
const char HelpText[] =
    "usage: kbkey COMMAND [FILE]    shows what keybind makes of a binding file\n"
    "\n"
    "  check [FILE]     report the mistakes in FILE, one a line, as\n"
    "                   FILE:LINE:COL: error|warning: message\n"
    "  list [FILE]      print the modes in the order the module tries them, and\n"
    "                   their bindings, noting each one that never fires\n"
    "  spy [--count N]  print the class names of the focus window, its parent and\n"
    "                   the foreground window whenever they change (Windows only)\n"
    "  dump [FILE]      print the binding table that the module builds, in hex\n"
    "  tree [FILE]      print the element tree that the module's XML reader builds\n"
    "  help [COMMAND]   print this help, or more on one command (or COMMAND --help)\n"
    "  --version        print kbkey's version\n"
    "\n"
    "FILE left out is the kbkey.xml in kbkey's own folder, the one that keybind.dll\n"
    "beside it reads; the command then names it. On Linux, --cp 1252|932 before\n"
    "COMMAND reads as a system of that ANSI code page does (default 1252).\n"
    "\n"
    "Exit status: 0 done, nothing to report; 1 check reported mistakes; 2 a usage\n"
    "error, or FILE not read (the command says why as FILE: error: REASON).\n";

// Said at the end of the help of each command that reads a FILE.
const char FileLeftOutText[] =
    "\n"
    "FILE left out is the kbkey.xml in kbkey's own folder, the one that keybind.dll\n"
    "beside it reads; kbkey then names it on standard error. A FILE that is not\n"
    "read at all gives FILE: error: REASON and exit status 2.\n";

const char CheckHelp[] =
    "usage: kbkey check [FILE]\n"
    "\n"
    "Reads FILE as keybind.dll reads kbkey.xml and reports what in it will not do\n"
    "what it seems to say, one line each, in the form that editors jump to:\n"
    "  FILE:LINE:COL: error|warning: message\n"
    "Errors are keys that name no key, bindings that feed back into themselves and\n"
    "elements the module cannot use; warnings are bindings that a later one\n"
    "replaces, modes that are never used, and what the module reads differently\n"
    "from other XML readers.\n"
    "Exit status: 0 nothing to report, 1 warnings or errors, 2 FILE not read.\n";

const char ListHelp[] =
    "usage: kbkey list [FILE]\n"
    "\n"
    "Prints what the module does with FILE, in the key notation: each mode in the\n"
    "order the module tries them, with its filters, then one line per binding,\n"
    "trigger and keys (\"C-k    S-END DELETE\"); \"replaces\" where the trigger is\n"
    "swallowed, and a note on each binding that never fires (replaced by a later\n"
    "one, or in a mode that an earlier mode hides).\n"
    "Exit status: 0 listed, 2 FILE not read.\n";

const char SpyHelp[] =
    "usage: kbkey spy [--count N]          (Windows only)\n"
    "\n"
    "Prints the class names of the focus window, its parent and the foreground\n"
    "window, as a mode's cls, parentcls and topcls are compared with them:\n"
    "  cls=\"Edit\" parentcls=\"Notepad\" topcls=\"Notepad\"\n"
    "and again whenever they change. Ctrl+C stops; --count N stops after N lines.\n";

const char DumpHelp[] =
    "usage: kbkey dump [FILE]\n"
    "\n"
    "Prints the binding table that the module builds from FILE, in hex: each mode\n"
    "with its three filters, and each binding as its trigger's code and its keys'\n"
    "codes (bits 0-7 the virtual key, 0x100 Shift, 0x200 Ctrl, 0x400 Alt,\n"
    "0x800 Windows), \"replace\" where the trigger is swallowed.\n";

const char TreeHelp[] =
    "usage: kbkey tree [FILE]\n"
    "\n"
    "Prints the element tree that the module's XML reader builds from FILE, one\n"
    "element a line in document order, indented by its depth, with its attributes\n"
    "and its text. Past a depth of 256 a line starts with its depth, as in\n"
    "[depth 257], in place of the indent.\n";

const char HelpHelp[] =
    "usage: kbkey help [COMMAND]\n"
    "\n"
    "Prints the overview of kbkey's commands, or more on one COMMAND; kbkey --help,\n"
    "kbkey /? and kbkey COMMAND --help (or -h, or /?) print the same.\n";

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
