// The program that the end-to-end tests type into: a main window of its own class ("KbTestApp")
// holding a real Edit control, and on request a panel of another class ("KbTestPanel") holding a
// second Edit control, so that a parent-class filter has two Edit controls to tell apart.
//
//   test_app --title TITLE [--text TEXT] [--caret N] [--multiline] [--panel] [--focus edit|panel]
//            [--marker VK]
//
// It reports on standard output, one flushed line at a time, so that a test can poll the log:
//   state FIELDS          whenever what it would report changes (checked every 15 ms)
//   down 0xVK             each key-down message it takes from its queue, typed or synthesised
//   up 0xVK               each key-up message it takes from its queue
//   mark N FIELDS         when it takes the N-th key-down of the marker key (default VK_F24)
// FIELDS are "fg=0|1 focus=edit|panel|main|none|other sel=START,END shift=0|1 ctrl=0|1 alt=0|1
// shared=0xHANDLE|none text=TEXT": whether the main window is the foreground window, which control
// has the focus, the hook handle in the module's shared section as this process sees it (none
// while the module is not mapped here), and
// the focused Edit control's selection and text (the text last, with \\, \r, \n and other control
// bytes escaped; the first Edit control's when neither has the focus); the modifiers as
// GetKeyState reports them for this thread, that is as the messages taken so far left them.
//
// A marker key pressed after the keys under test is the test's way of knowing that everything
// those keys caused has been handled: keystrokes that a hook synthesises while one of those keys
// is taken from the queue enter the queue ahead of the marker, and messages that TranslateMessage
// posts are taken before input, so by the time the marker arrives they have all been dispatched.
#include <windows.h>

#include "bindings/key_code.h"
#include "tests/e2e/line_text.h"
#include "tests/e2e/shared_section.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int EditId = 101;
const int PanelEditId = 102;
const UINT_PTR ReportTimer = 1;

HWND MainWindow = nullptr;
HWND Edit = nullptr;
HWND Panel = nullptr;
HWND PanelEdit = nullptr;
HWND LastFocus = nullptr;  // the control to give the focus back to when the window is activated
std::string LastState;

struct Options {
    const char* title = "kbtest";
    const char* text = "";
    int caret = 0;
    bool multiline = false;
    bool panel = false;
    bool focusPanel = false;
    unsigned marker = 0x87;  // VK_F24
};

std::string WindowText(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

std::string Fields() {
    HWND focus = GetFocus();
    const char* focusName = "other";
    if (focus == nullptr) {
        focusName = "none";
    } else if (focus == Edit) {
        focusName = "edit";
    } else if (PanelEdit != nullptr && focus == PanelEdit) {
        focusName = "panel";
    } else if (focus == MainWindow) {
        focusName = "main";
    }
    HWND shown = (PanelEdit != nullptr && focus == PanelEdit) ? PanelEdit : Edit;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(shown, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The hook handle as this process sees it in the module's shared section, once the module
    // has been mapped here.
    char shared[32] = "none";
    ULONG_PTR handle = 0;
    if (ReadSharedHookHandle(GetModuleHandleA(HookModuleName()), handle))
        std::snprintf(shared, sizeof shared, "0x%llx", static_cast<unsigned long long>(handle));
    char head[192];
    std::snprintf(head, sizeof head, "fg=%d focus=%s sel=%lu,%lu shift=%d ctrl=%d alt=%d shared=%s text=",
                  GetForegroundWindow() == MainWindow ? 1 : 0, focusName,
                  static_cast<unsigned long>(start), static_cast<unsigned long>(end),
                  Down(VK_SHIFT) ? 1 : 0, Down(VK_CONTROL) ? 1 : 0, Down(VK_MENU) ? 1 : 0, shared);
    return head + Escape(WindowText(shown));
}

void ReportIfChanged() {
    std::string state = Fields();
    if (state == LastState) return;
    LastState = state;
    std::printf("state %s\n", state.c_str());
    std::fflush(stdout);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Without a window manager Wine activates the window when the X server gives it the
        // focus; hand the focus on to the control that had it, as a dialog does.
        if (LOWORD(wParam) != WA_INACTIVE && LastFocus != nullptr) {
            SetFocus(LastFocus);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (LastFocus != nullptr) SetFocus(LastFocus);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_SETFOCUS) LastFocus = reinterpret_cast<HWND>(lParam);
        break;
    case WM_SYSCOMMAND:
        // Alt pressed and released alone (a binding releases Alt as it fires) would open the
        // window menu and take the keys that follow.
        if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
        break;
    case WM_TIMER:
        if (wParam == ReportTimer) ReportIfChanged();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--title" && hasValue) {
            options.title = argv[++i];
        } else if (arg == "--text" && hasValue) {
            options.text = argv[++i];
        } else if (arg == "--caret" && hasValue) {
            options.caret = std::atoi(argv[++i]);
        } else if (arg == "--marker" && hasValue) {
            options.marker = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 0));
        } else if (arg == "--multiline") {
            options.multiline = true;
        } else if (arg == "--panel") {
            options.panel = true;
        } else if (arg == "--focus" && hasValue) {
            std::string which = argv[++i];
            if (which != "edit" && which != "panel") return false;
            options.focusPanel = which == "panel";
        } else {
            return false;
        }
    }
    return !options.focusPanel || options.panel;
}

void Fail(const char* what) {
    std::fprintf(stderr, "test_app: error: %s failed (error %lu)\n", what,
                 static_cast<unsigned long>(GetLastError()));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Plain LF line ends, so that the harness reads exactly what was printed.
    _setmode(_fileno(stdout), _O_BINARY);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: test_app --title TITLE [--text TEXT] [--caret N] [--multiline] [--panel] "
                     "[--focus edit|panel] [--marker VK]\n");
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSA mainClass = {};
    mainClass.lpfnWndProc = MainProc;
    mainClass.hInstance = instance;
    mainClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    mainClass.lpszClassName = "KbTestApp";
    if (!RegisterClassA(&mainClass)) Fail("RegisterClassA(KbTestApp)");
    WNDCLASSA panelClass = mainClass;
    panelClass.lpfnWndProc = PanelProc;
    panelClass.lpszClassName = "KbTestPanel";
    if (!RegisterClassA(&panelClass)) Fail("RegisterClassA(KbTestPanel)");

    // No system menu: see WM_SYSCOMMAND above.
    MainWindow = CreateWindowExA(0, "KbTestApp", options.title, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                 20, 20, 480, 240, nullptr, nullptr, instance, nullptr);
    if (MainWindow == nullptr) Fail("CreateWindowExA(KbTestApp)");

    DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    if (options.multiline) editStyle |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    std::string text = ControlText(options.text);
    Edit = CreateWindowExA(0, "Edit", text.c_str(), editStyle, 10, 10, 440, options.multiline ? 90 : 24,
                           MainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(EditId)), instance,
                           nullptr);
    if (Edit == nullptr) Fail("CreateWindowExA(Edit)");
    if (options.panel) {
        Panel = CreateWindowExA(0, "KbTestPanel", "", WS_CHILD | WS_VISIBLE, 10, 110, 440, 60, MainWindow,
                                nullptr, instance, nullptr);
        if (Panel == nullptr) Fail("CreateWindowExA(KbTestPanel)");
        PanelEdit = CreateWindowExA(0, "Edit", text.c_str(), editStyle & ~(ES_MULTILINE | ES_AUTOVSCROLL),
                                    0, 10, 440, 24, Panel,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(PanelEditId)), instance,
                                    nullptr);
        if (PanelEdit == nullptr) Fail("CreateWindowExA(Edit in KbTestPanel)");
        SendMessageA(PanelEdit, EM_SETSEL, options.caret, options.caret);
    }
    SendMessageA(Edit, EM_SETSEL, options.caret, options.caret);

    LastFocus = options.focusPanel ? PanelEdit : Edit;
    SetForegroundWindow(MainWindow);
    SetFocus(LastFocus);
    SetTimer(MainWindow, ReportTimer, 15, nullptr);
    ReportIfChanged();

    unsigned marks = 0;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            std::printf("down 0x%02X\n", static_cast<unsigned>(VirtualKeyOf(msg.wParam)));
            if (VirtualKeyOf(msg.wParam) == options.marker) {
                ++marks;
                std::printf("mark %u %s\n", marks, Fields().c_str());
            }
            std::fflush(stdout);
        } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
            std::printf("up 0x%02X\n", static_cast<unsigned>(VirtualKeyOf(msg.wParam)));
            std::fflush(stdout);
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
