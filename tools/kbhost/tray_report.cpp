// kbhostw's lines and message boxes (tray_report.h).
#include "tools/kbhost/tray_report.h"

#include "tools/kbhost/host.h"

namespace {

// The title of kbhostw's message boxes.
const char TrayBoxTitle[] = "keybind";

}  // namespace

void TraySay(const std::string& line) { HostSay(FlavourTray.program, line); }

std::string TraySentence(const std::string& line) {
    std::string sentence = line;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z' && sentence.compare(0, 2, "kb") != 0)
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    if (!sentence.empty() && sentence.back() != '.') sentence += '.';
    return sentence;
}

void TrayErrorBox(HWND owner, const std::string& context, const std::string& error) {
    HostError(FlavourTray.program, error);
    const std::string text = context + "\n\n" + TraySentence(error);
    MessageBoxA(owner, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void TrayInfoBox(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
