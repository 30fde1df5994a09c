// The end-to-end tests' hand on kbhostw's windows: posts the commands of its menu to its tray
// window as a click would send them, asks the notification area whether its icon is there, and
// reads the text of a window and its controls.
//
//   test_tray command NAME     posts the menu command NAME (open-file open-folder check pause
//                              resume restart start-with-windows help show-menu exit) to the tray
//                              window
//   test_tray balloon-click    posts the icon's notification that the user clicked its balloon
//   test_tray taskbar-created  posts TaskbarCreated, which Explorer broadcasts when it starts again
//   test_tray cancel-menu      ends the tray window's open menu, as a click elsewhere would
//   test_tray forget-icon      takes the tray window's icon out of the notification area, as an
//                              Explorer that ends and starts again loses it
//   test_tray window           prints the tray window's handle (0x...)
//   test_tray icon [HANDLE]    prints "icon" or "no icon": whether the notification area holds
//                              the icon of the tray window (or of the window HANDLE); exit 0 or 1
//   test_tray text CLASS [TITLE]  prints the text of the top-level window of CLASS (and TITLE),
//                              then that of each of its controls, a line "CLASS: TEXT" each
//   test_tray layout CLASS [TITLE]  prints, a line each, the width of the top-level window of CLASS
//                              (and TITLE) ("width N"), that of the work area of its monitor
//                              ("work-area N"), and of its Edit control the lines of its text
//                              ("lines N") and the lines it shows them in, wrapped ("shown N");
//                              exit 1 while the window is not shown
//   test_tray ok CLASS [TITLE] posts IDOK to that window (a message box's OK button)
//   test_tray close CLASS [TITLE]  posts WM_CLOSE to that window
//   test_tray tip PATH [HH:MM] prints the tooltip that kbhostw shows while it remaps with the
//                              binding file PATH (saved and applied at HH:MM), by kbhostw's own rule
//   test_tray run-value        prints the data of the Run value "keybind" that starts kbhostw
//                              with Windows, in UTF-8 (the registry holds it in UTF-16, whatever
//                              the code pages); exit 1 when there is none
//
// Exit status 1 when the window is not there (with a line on standard error), 2 on bad usage.
#include <windows.h>
#include <shellapi.h>

#include "tools/common/win_util.h"
#include "tools/kbhost/notify_icon.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/host_model.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const UINT ReadWaitMs = 5000;

struct NamedCommand {
    const char* name;
    int id;
};

const NamedCommand Commands[] = {
    {"open-file", TrayEditFile}, {"check", TrayCheck},       {"pause", TrayPause},
    {"resume", TrayResume},      {"restart", TrayRestart},   {"start-with-windows", TrayStartWithWindows},
    {"exit", TrayExit},          {"show-menu", TrayShowMenu}, {"open-folder", TrayOpenFolder},
    {"help", TrayHelp},
};

int Usage() {
    std::fprintf(stderr,
                 "usage: test_tray command NAME | balloon-click | taskbar-created | cancel-menu | forget-icon | window |\n"
                 "       icon [HANDLE] |\n"
                 "       text CLASS [TITLE] | layout CLASS [TITLE] | ok CLASS [TITLE] | close CLASS [TITLE] |\n"
                 "       tip PATH [HH:MM] | run-value\n");
    return 2;
}

HWND TrayWindow() {
    HWND window = FindWindowA(KBHOSTW_TRAY_CLASS, nullptr);
    if (window == nullptr) std::fprintf(stderr, "test_tray: no window of class %s\n", KBHOSTW_TRAY_CLASS);
    return window;
}

int Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) return 1;
    if (!PostMessageA(window, message, wParam, lParam)) {
        std::fprintf(stderr, "test_tray: PostMessageA failed (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

// The text of a window of another process, through WM_GETTEXT.
std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, ReadWaitMs, &length)) return "";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                             ReadWaitMs, &copied))
        return "";
    text.resize(copied);
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    std::printf("%s: %s\n", ClassOf(control).c_str(), TextOf(control).c_str());
    return TRUE;
}

HWND FindTopLevel(int argc, char** argv) {
    const char* title = argc > 3 ? argv[3] : nullptr;
    HWND window = FindWindowA(argv[2], title);
    if (window == nullptr)
        std::fprintf(stderr, "test_tray: no window of class %s%s%s\n", argv[2], title ? " titled " : "",
                     title ? title : "");
    return window;
}

// The window's width beside its work area's, and its Edit control's lines as its text holds them
// and as the control shows them: more shown than held means that the control wraps them.
// Exit 1 while the window is not yet shown: it is sized before it is shown.
int PrintLayout(HWND window) {
    if (!IsWindowVisible(window)) {
        std::fprintf(stderr, "test_tray: the window is not shown\n");
        return 1;
    }
    RECT outer;
    GetWindowRect(window, &outer);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    HWND edit = FindWindowExA(window, nullptr, "Edit", nullptr);
    if (edit == nullptr) {
        std::fprintf(stderr, "test_tray: the window has no Edit control\n");
        return 1;
    }
    const std::string text = TextOf(edit);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    DWORD_PTR shown = 0;
    SendMessageTimeoutA(edit, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, ReadWaitMs, &shown);
    std::printf("width %ld\nwork-area %ld\nlines %lu\nshown %lu\n", static_cast<long>(outer.right - outer.left),
                static_cast<long>(monitor.rcWork.right - monitor.rcWork.left), static_cast<unsigned long>(lines),
                static_cast<unsigned long>(shown));
    return 0;
}

// NIM_MODIFY changing nothing succeeds only while the notification area holds the icon; NIM_DELETE
// takes it out.
bool NotifyAbout(HWND owner, DWORD message) {
    NOTIFYICONDATAA data = NotifyIconData(owner, KBHOSTW_ICON_ID);
    return Shell_NotifyIconA(message, &data) != FALSE;
}

// The Run value, read as UTF-16 and printed as UTF-8.
int PrintRunValue() {
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE,
                      key.Put()) != ERROR_SUCCESS)
        return 1;
    wchar_t value[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key.get(), L"keybind", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (status != ERROR_SUCCESS || type != REG_SZ) return 1;
    char utf8[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "command" && argc == 3) {
        for (const NamedCommand& command : Commands)
            if (std::strcmp(command.name, argv[2]) == 0) return Post(TrayWindow(), WM_COMMAND, command.id, 0);
        return Usage();
    }
    if (verb == "balloon-click" && argc == 2)
        return Post(TrayWindow(), KBHOSTW_CALLBACK_MESSAGE, KBHOSTW_ICON_ID, NIN_BALLOONUSERCLICK);
    if (verb == "taskbar-created" && argc == 2)
        return Post(TrayWindow(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    // The owner of an open menu ends it on WM_CANCELMODE (EndMenu's remarks).
    if (verb == "cancel-menu" && argc == 2) return Post(TrayWindow(), WM_CANCELMODE, 0, 0);
    if (verb == "forget-icon" && argc == 2) {
        HWND window = TrayWindow();
        if (window == nullptr) return 1;
        if (NotifyAbout(window, NIM_DELETE)) return 0;
        std::fprintf(stderr, "test_tray: the notification area holds no icon of that window\n");
        return 1;
    }
    if (verb == "window" && argc == 2) {
        HWND window = TrayWindow();
        if (window == nullptr) return 1;
        std::printf("0x%lx\n", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
        return 0;
    }
    if (verb == "icon" && (argc == 2 || argc == 3)) {
        HWND window = argc == 3 ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(argv[2], nullptr, 16)))
                                : TrayWindow();
        if (window == nullptr) return 1;
        const bool there = NotifyAbout(window, NIM_MODIFY);
        std::printf("%s\n", there ? "icon" : "no icon");
        return there ? 0 : 1;
    }
    if (verb == "text" && (argc == 3 || argc == 4)) {
        HWND window = FindTopLevel(argc, argv);
        if (window == nullptr) return 1;
        std::printf("%s: %s\n", ClassOf(window).c_str(), TextOf(window).c_str());
        EnumChildWindows(window, PrintControl, 0);
        return 0;
    }
    if (verb == "layout" && (argc == 3 || argc == 4)) {
        HWND window = FindTopLevel(argc, argv);
        return window == nullptr ? 1 : PrintLayout(window);
    }
    if (verb == "ok" && (argc == 3 || argc == 4)) return Post(FindTopLevel(argc, argv), WM_COMMAND, IDOK, 0);
    if (verb == "close" && (argc == 3 || argc == 4)) return Post(FindTopLevel(argc, argv), WM_CLOSE, 0, 0);
    if (verb == "tip" && (argc == 3 || argc == 4)) {
        std::printf("%s\n", RemappingTip(argv[2], argc == 4 ? argv[3] : "").c_str());
        return 0;
    }
    if (verb == "run-value" && argc == 2) return PrintRunValue();
    return Usage();
}
