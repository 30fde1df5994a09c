// kbkey spy on Windows: the three class names that a mode's filters are compared with, printed
// whenever they change, until Ctrl+C (or, with --count N, after N lines):
//   cls="Edit" parentcls="KbTestApp" topcls="KbTestApp"
// They are read as the hook procedure reads them in the program that takes the keyboard input:
// the focus window of the foreground window's thread (GetGUIThreadInfo), its parent (GetParent)
// and the foreground window itself.
#include "tools/kbkey/commands.h"

#include "platform/win32.h"
#include "tools/check/quote.h"
#include "tools/common/win_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// kbkey.exe reads with the system's own code page.
bool SelectCodePage(unsigned) { return false; }

namespace {

// How often the windows are looked at.
const DWORD SpyIntervalMs = 100;

// Set on Ctrl+C; held until the program ends, as the console handler that sets it is.
UniqueHandle SpyStop;

BOOL WINAPI OnSpyConsoleEvent(DWORD) {
    SetEvent(SpyStop.get());
    return TRUE;
}

std::string ClassOf(HWND window) {
    char name[256];
    name[0] = '\0';
    if (window != nullptr) GetClassNameA(window, name, sizeof name);
    return name;
}

std::string CurrentContext() {
    HWND top = GetForegroundWindow();
    HWND focus = nullptr;
    if (top != nullptr) {
        GUITHREADINFO info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) focus = info.hwndFocus;
    }
    return "cls=" + Quote(ClassOf(focus)) + " parentcls=" + Quote(ClassOf(focus ? GetParent(focus) : nullptr)) +
           " topcls=" + Quote(ClassOf(top));
}

}  // namespace

int RunSpy(int argc, char** argv) {
    long count = 0;  // 0: until Ctrl+C
    if (argc == 2 && std::strcmp(argv[0], "--count") == 0) {
        char* end = nullptr;
        count = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || count <= 0) return UsageError("--count needs a number of lines, 1 or more");
    } else if (argc != 0) {
        return UsageError("spy takes no FILE; its only option is --count N");
    }
    SpyStop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!SpyStop.valid() || !SetConsoleCtrlHandler(OnSpyConsoleEvent, TRUE)) {
        std::fprintf(stderr, "kbkey: spy cannot watch for Ctrl+C (error %lu)\n", static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    if (count == 0)
        std::fprintf(stderr, "kbkey: the class names of the focus window, its parent and the foreground window, "
                             "whenever they change; Ctrl+C stops\n");
    std::string last;
    long printed = 0;
    for (;;) {
        const std::string now = CurrentContext();
        if (printed == 0 || now != last) {
            std::printf("%s\n", now.c_str());
            if (std::fflush(stdout) != 0) return 1;
            last = now;
            if (++printed == count) return 0;
        }
        if (WaitForSingleObject(SpyStop.get(), SpyIntervalMs) == WAIT_OBJECT_0) return 0;
    }
}
