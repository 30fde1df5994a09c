// kbhostw's icon in the notification area (notify_icon.h).
#include "tools/kbhost/notify_icon.h"

#include <shellapi.h>

#include <cstring>

namespace {

// The structure as Windows 2000 and later know it, balloon included: newer fields are left out,
// so that every version of the shell takes it.
NOTIFYICONDATAA IconData(HWND owner, UINT id) {
    NOTIFYICONDATAA data;
    std::memset(&data, 0, sizeof data);
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = owner;
    data.uID = id;
    return data;
}

// Where the character after the one at p begins (double-byte characters on the system's code page).
const char* NextChar(const char* p) { return *p == '\0' ? p : CharNextA(p); }

// text cut to at most limit - 1 bytes, at a character's boundary, so that it fits in a buffer of
// limit bytes with its NUL; "..." ends a text that was cut.
std::string FitText(const std::string& text, size_t limit) {
    if (text.size() < limit) return text;
    const size_t room = limit - 1 - 3;
    const char* begin = text.c_str();
    const char* end = begin;
    for (const char* next = NextChar(end); next != end && static_cast<size_t>(next - begin) <= room;
         next = NextChar(end))
        end = next;
    return std::string(begin, end) + "...";
}

template <size_t N>
void CopyFitted(char (&field)[N], const std::string& text) {
    const std::string fitted = FitText(text, N);
    std::memcpy(field, fitted.c_str(), fitted.size() + 1);
}

}  // namespace

bool NotifyIcon::Add(HICON icon, const std::string& tip) {
    NOTIFYICONDATAA data = IconData(owner_, id_);
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon;
    CopyFitted(data.szTip, tip);
    added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    return added_;
}

bool NotifyIcon::Change(HICON icon, const std::string& tip) {
    if (!added_) return false;
    NOTIFYICONDATAA data = IconData(owner_, id_);
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = icon;
    CopyFitted(data.szTip, tip);
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool NotifyIcon::Balloon(const std::string& title, const std::string& text, DWORD flags) {
    if (!added_) return false;
    NOTIFYICONDATAA data = IconData(owner_, id_);
    data.uFlags = NIF_INFO;
    CopyFitted(data.szInfoTitle, title);
    CopyFitted(data.szInfo, text);
    data.uTimeout = 15000;  // Windows keeps it between 10 and 30 seconds, while the user is there
    data.dwInfoFlags = flags;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

bool NotifyIcon::Remove() {
    NOTIFYICONDATAA data = IconData(owner_, id_);
    const bool removed = Shell_NotifyIconA(NIM_DELETE, &data) != FALSE;
    added_ = false;
    return removed;
}

std::string FitPathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    const char* begin = path.c_str();
    const char* end = begin + path.size();
    const char* start = begin;
    while (*start != '\0' && static_cast<size_t>(end - start) + 3 > room) start = NextChar(start);
    return "..." + std::string(start, end);
}
