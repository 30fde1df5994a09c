// kbhostw's rules that need no Windows (tray_model.h).
#include "tools/kbhost/tray_model.h"

#include "platform/win32.h"

namespace {

const char TipPrefix[] = "keybind: ";
const char Ellipsis[] = "...";
const size_t EllipsisLength = sizeof Ellipsis - 1;

// Where the character after the one at p begins (double-byte characters on the ANSI code page).
const char* NextChar(const char* p) { return *p == '\0' ? p : CharNextA(p); }

}  // namespace

std::string TrayTip(TrayState state, const std::string& bindingPath) {
    switch (state) {
    case TrayState::Remapping: {
        const std::string head = std::string(TipPrefix) + "remapping (";
        return head + FitPathEnd(bindingPath, TrayTipRoom - head.size() - 1) + ")";
    }
    case TrayState::Refused:
        return std::string(TipPrefix) + "not remapping: a binding in kbkey.xml feeds back into itself";
    case TrayState::Paused:
        break;
    }
    return std::string(TipPrefix) + "paused";
}

std::string FitPathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    const char* begin = path.c_str();
    const char* end = begin + path.size();
    const char* start = begin;
    while (*start != '\0' && static_cast<size_t>(end - start) + EllipsisLength > room) start = NextChar(start);
    return Ellipsis + std::string(start, end);
}

std::string FitText(const std::string& text, size_t limit) {
    if (text.size() < limit) return text;
    const size_t room = limit - 1 - EllipsisLength;
    const char* begin = text.c_str();
    const char* end = begin;
    for (const char* next = NextChar(end); next != end && static_cast<size_t>(next - begin) <= room;
         next = NextChar(end))
        end = next;
    return std::string(begin, end) + Ellipsis;
}
