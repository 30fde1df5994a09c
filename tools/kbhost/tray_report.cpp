// kbhostw's lines and message boxes (tray_report.h).
#include "tools/kbhost/tray_report.h"

#include "tools/kbhost/host.h"
#include "tools/kbhost/tray_text.h"

namespace {

// The title of kbhostw's message boxes.
const char TrayBoxTitle[] = "keybind";

}  // namespace

void TraySay(const std::string& line) { HostSay(FlavourTray.program, line); }

void TrayErrorBox(HWND owner, const std::string& context, const std::string& error) {
    // Written before the box opens, because MessageBoxA returns only once the user has closed it.
    HostError(FlavourTray.program, error);
    const std::string text = context + "\n\n" + TraySentence(error);
    // The box runs its own message loop, so this thread's windows still receive messages before
    // the call returns.
    MessageBoxA(owner, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void TrayInfoBox(const std::string& text) {
    // With no owner, the box disables none of the program's windows.
    MessageBoxA(nullptr, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
