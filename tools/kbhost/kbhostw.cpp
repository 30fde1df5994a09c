// kbhostw: kbhost without a console, in the notification area; what a user double-clicks in
// Explorer and what starts with Windows (tray_host.h).
//
//   kbhostw            checks kbkey.xml beside the module, installs the hook, shows its icon
//   kbhostw --version  shows its version in a message box
//   kbhostw --help     shows how it is used in a message box
//
// It is the one host of the session, as kbhost is: the two exclude each other, and "kbhost --stop"
// stops kbhostw too.
#include "platform/win32.h"
#include "tools/kbhost/host_output.h"
#include "tools/kbhost/tray_host.h"
#include "tools/kbhost/tray_report.h"

#include "keybind_version.h"

#include <objbase.h>

#include <cstring>

namespace {

const char Help[] =
    "kbhostw installs keybind's keyboard hook and holds it, with its icon in the notification area.\n"
    "\n"
    "It loads keybind.dll from its own folder, checks kbkey.xml beside it as \"kbkey check\" does, "
    "and installs the hook unless a binding feeds back into its own trigger. Its icon's menu opens "
    "the binding file, shows what the check finds, pauses and resumes the remapping, restarts the "
    "bindings, starts keybind with Windows, and exits.\n"
    "\n"
    "usage: kbhostw\n"
    "       kbhostw --version\n"
    "       kbhostw --help\n"
    "\n"
    "\"kbhost --stop\" stops it from a command prompt.";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        TraySay(std::string("version ") + KB_VERSION);
        TrayInfoBox(std::string("kbhostw ") + KB_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        TrayInfoBox(Help);
        return 0;
    }
    if (argc != 1) {
        TrayErrorBox(nullptr, "kbhostw did not start.", std::string("unknown arguments; usage:\n\n") + Help);
        return 2;
    }
    // The shell's verbs (the binding file's "edit") may be carried out by COM objects.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    TrayHost host(GetModuleHandleA(nullptr));
    const int status = host.Run();
    if (SUCCEEDED(com)) CoUninitialize();
    // The lines are written by a thread of their own: what is still queued is written now, unless
    // the output is stuck.
    HostFlushOutput(2000);
    return status;
}
