// kbhostw's lines and message boxes (tray_report.h).
#include "tools/kbhost/tray_report.h"

#include "tools/kbhost/host.h"

const char TrayBoxTitle[] = "keybind";

void TraySay(const std::string& line) { HostSay(FlavourTray.program, line); }

namespace {

// An error as kbhost prints it ("cannot find ...") as a sentence for a box: a capital first
// letter, unless it begins with the name of one of keybind's programs (kbhost, kbhostw), and a
// full stop.
std::string Sentence(const std::string& error) {
    std::string sentence = error;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z' && sentence.compare(0, 2, "kb") != 0)
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    if (!sentence.empty() && sentence.back() != '.') sentence += '.';
    return sentence;
}

}  // namespace

void TrayErrorBox(HWND owner, const std::string& context, const std::string& error) {
    HostError(FlavourTray.program, error);
    const std::string text = context + "\n\n" + Sentence(error);
    MessageBoxA(owner, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void TrayInfoBox(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), TrayBoxTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
