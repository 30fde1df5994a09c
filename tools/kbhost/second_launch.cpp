// A second start of kbhostw shows the host that runs (second_launch.h).
#include "tools/kbhost/second_launch.h"

#include "tools/common/win_util.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/tray_report.h"

namespace {

const char TrayRunningText[] = "keybind is already running; its icon is in the notification area.";
const char ConsoleRunningText[] =
    "keybind is already running in a console (kbhost.exe); stop it there with Ctrl+C or with \"kbhost --stop\".";

// The session's mutex is there while a host runs; one of another user's is there too, though it
// cannot be opened.
bool SessionHostRuns() {
    UniqueHandle running(OpenMutexA(SYNCHRONIZE, FALSE, FlavourTray.runningName));
    return running.get() != nullptr || GetLastError() == ERROR_ACCESS_DENIED;
}

// Hands the tray window the right to come to the front (this program, just started by the user,
// holds it) and posts it the command. False when there is no tray window or the post fails.
bool PostShowMenu() {
    HWND tray = FindWindowA(KBHOSTW_TRAY_CLASS, nullptr);
    if (tray == nullptr) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(tray, &process);
    if (process != 0) AllowSetForegroundWindow(process);
    return PostMessageA(tray, WM_COMMAND, TrayShowMenu, 0) != FALSE;
}

}  // namespace

bool ShowRunningHost() {
    if (PostShowMenu()) return true;
    // kbhostw marks the session as its own while it runs, before its tray window is made and after
    // it is gone, so a kbhostw without a window is still told apart from kbhost.
    if (TrayHostRunning()) {
        TrayInfoBox(TrayRunningText);
        return true;
    }
    if (!SessionHostRuns()) return false;
    TrayInfoBox(ConsoleRunningText);
    return true;
}
