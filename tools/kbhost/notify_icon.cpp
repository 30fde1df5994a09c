// kbhostw's icon in the notification area (notify_icon.h).
#include "tools/kbhost/notify_icon.h"

#include "tools/kbhost/tray_text.h"

#include <cstring>

namespace {

// Carries out each request by filling a fresh NOTIFYICONDATAA, keyed by owner_ and id_, and
// passing it to Shell_NotifyIconA. Add records the shell's answer in added_; while that is false,
// Change and Balloon fail without asking the shell.
template <size_t N>
void CopyFitted(char (&field)[N], const std::string& text) {
    const std::string fitted = FitText(text, N);
    // At most N - 1 bytes come back, so the terminator fits too: for N = 64, up to 60 bytes of
    // text and "...".
    std::memcpy(field, fitted.c_str(), fitted.size() + 1);
}

}  // namespace

bool NotifyIcon::Add(HICON icon, const std::string& tip) {
    NOTIFYICONDATAA data = NotifyIconData(owner_, id_);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon;
    CopyFitted(data.szTip, tip);
    added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    return added_;
}

bool NotifyIcon::Change(HICON icon, const std::string& tip) {
    if (!added_) return false;
    NOTIFYICONDATAA data = NotifyIconData(owner_, id_);
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = icon;
    CopyFitted(data.szTip, tip);
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool NotifyIcon::Balloon(const std::string& title, const std::string& text, DWORD flags) {
    if (!added_) return false;
    NOTIFYICONDATAA data = NotifyIconData(owner_, id_);
    data.uFlags = NIF_INFO;
    CopyFitted(data.szInfoTitle, title);
    CopyFitted(data.szInfo, text);
    data.uTimeout = 15000;  // Windows keeps it between 10 and 30 seconds, while the user is there
    data.dwInfoFlags = flags;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool NotifyIcon::Remove() {
    NOTIFYICONDATAA data = NotifyIconData(owner_, id_);
    const bool removed = Shell_NotifyIconA(NIM_DELETE, &data) != FALSE;
    // Cleared even when the shell refuses, so Change and Balloon stay off until Add succeeds
    // again.
    added_ = false;
    return removed;
}
