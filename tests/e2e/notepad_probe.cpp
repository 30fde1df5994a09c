// Looks at a running Notepad from outside its process, for the end-to-end tests that drive Wine's
// own Notepad: what its page shows, whether a dialog or menu of it is open, which window has the
// foreground, and which modifiers the system counts as down.
//
//   notepad_probe TITLE      serves the Notepad whose main window has that title
//
// It reads one request a line from standard input and answers each with one flushed line on
// standard output that starts with the request's tag (any word, e.g. a counter), so that a test can
// poll its log for the answer:
//   TAG state               TAG FIELDS, or TAG none while the window or its Edit control is missing
//   TAG text TEXT           sets the page's text ("\n" for a line break), marked unchanged
//   TAG sel START END       sets the selection (the caret when START = END)
//   TAG modified 0|1        marks the document changed or unchanged
// The setters answer "TAG ok" once Notepad has handled the message, or "TAG none" or "TAG busy".
// FIELDS are "fg=0|1 focus=edit|other|none dialog=none|TITLE menu=0|1 keys=none|NAME,...
// sel=START,END text=TEXT": whether Notepad's main window is the foreground window, which of its
// windows has the keyboard focus, the title of a dialog (class #32770) of its process that is
// shown, spaces as '_', whether a menu is open (a popup menu window, class #32768, is shown or its
// thread is in menu mode: a menu bar highlighted by Alt counts), the modifiers that the system's
// key state (GetAsyncKeyState) shows down, and the page's selection (EM_GETSEL's result) and text
// (WM_GETTEXT, the text last, with \\, \r, \n and other control bytes escaped).
#include <windows.h>

#include "tests/e2e/line_text.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How long a message to Notepad may take before the answer is "busy".
const UINT SendTimeoutMs = 2000;

struct Target {
    HWND main = nullptr;
    HWND edit = nullptr;
    DWORD process = 0;
    DWORD thread = 0;
};

const char* Title = "";
Target Notepad;

// The window with the title, and the Edit control inside it; looked up again once either is gone.
bool Find() {
    if (Notepad.main != nullptr && IsWindow(Notepad.main) && IsWindow(Notepad.edit)) return true;
    Notepad = Target();
    HWND main = FindWindowA(nullptr, Title);
    if (main == nullptr) return false;
    HWND edit = FindWindowExA(main, nullptr, "Edit", nullptr);
    if (edit == nullptr) return false;
    Notepad.main = main;
    Notepad.edit = edit;
    Notepad.thread = GetWindowThreadProcessId(main, &Notepad.process);
    return true;
}

bool Send(UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result) {
    result = 0;
    return SendMessageTimeoutA(Notepad.edit, message, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeoutMs, &result) != 0;
}

bool OwnedByNotepad(HWND hwnd) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return process == Notepad.process;
}

// What EnumWindows gathers: the first shown dialog of Notepad's process, and whether a popup menu
// of it is shown.
struct OpenWindows {
    std::string dialog = "none";
    bool menu = false;
};

BOOL CALLBACK NoteOpenWindow(HWND hwnd, LPARAM param) {
    OpenWindows& open = *reinterpret_cast<OpenWindows*>(param);
    if (!IsWindowVisible(hwnd) || !OwnedByNotepad(hwnd)) return TRUE;
    char cls[64] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::strcmp(cls, "#32768") == 0) open.menu = true;
    if (std::strcmp(cls, "#32770") == 0 && open.dialog == "none") {
        char title[128] = "";
        GetWindowTextA(hwnd, title, sizeof title);
        open.dialog = title[0] != '\0' ? title : "untitled";
        for (char& c : open.dialog)
            if (c == ' ') c = '_';
    }
    return TRUE;
}

std::string KeysDown() {
    struct Key {
        int vk;
        const char* name;
    };
    static const Key Keys[] = {{VK_SHIFT, "SHIFT"},     {VK_LSHIFT, "LSHIFT"},     {VK_RSHIFT, "RSHIFT"},
                               {VK_CONTROL, "CONTROL"}, {VK_LCONTROL, "LCONTROL"}, {VK_RCONTROL, "RCONTROL"},
                               {VK_MENU, "MENU"},       {VK_LMENU, "LMENU"},       {VK_RMENU, "RMENU"},
                               {VK_LWIN, "LWIN"},       {VK_RWIN, "RWIN"}};
    std::string down;
    for (const Key& key : Keys) {
        if ((GetAsyncKeyState(key.vk) & 0x8000) == 0) continue;
        if (!down.empty()) down += ',';
        down += key.name;
    }
    return down.empty() ? "none" : down;
}

// The answer to "state" (without its tag).
std::string State() {
    if (!Find()) return "none";
    DWORD_PTR length = 0;
    DWORD_PTR sel = 0;
    if (!Send(WM_GETTEXTLENGTH, 0, 0, length) || !Send(EM_GETSEL, 0, 0, sel)) return "busy";
    std::string text(length + 1, '\0');
    DWORD_PTR got = 0;
    if (!Send(WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), got)) return "busy";
    text.resize(got);

    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(Notepad.thread, &gui);
    const char* focus = gui.hwndFocus == Notepad.edit ? "edit" : gui.hwndFocus == nullptr ? "none" : "other";
    OpenWindows open;
    EnumWindows(NoteOpenWindow, reinterpret_cast<LPARAM>(&open));
    const bool menuMode = (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;

    char head[128];
    std::snprintf(head, sizeof head, "fg=%d focus=%s dialog=", GetForegroundWindow() == Notepad.main ? 1 : 0, focus);
    char tail[64];
    std::snprintf(tail, sizeof tail, " sel=%u,%u text=", static_cast<unsigned>(LOWORD(sel)),
                  static_cast<unsigned>(HIWORD(sel)));
    return head + open.dialog + " menu=" + (open.menu || menuMode ? "1" : "0") + " keys=" + KeysDown() + tail +
           Escape(text);
}

// Sends one setter message; its answer (without the tag).
std::string Set(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Find()) return "none";
    DWORD_PTR result = 0;
    return Send(message, wParam, lParam, result) ? "ok" : "busy";
}

std::string Answer(const std::string& request, const std::string& argument) {
    if (request == "state") return State();
    if (request == "text") {
        const std::string text = ControlText(argument);
        const std::string done = Set(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return done == "ok" ? Set(EM_SETMODIFY, FALSE, 0) : done;
    }
    if (request == "sel") {
        char* end = nullptr;
        const long start = std::strtol(argument.c_str(), &end, 10);
        const long stop = std::strtol(end, nullptr, 10);
        return Set(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(stop));
    }
    if (request == "modified") return Set(EM_SETMODIFY, argument == "1" ? TRUE : FALSE, 0);
    return "error: unknown request '" + request + "'";
}

}  // namespace

int main(int argc, char** argv) {
    // Plain LF line ends, so that the harness reads exactly what was printed.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notepad_probe TITLE   (requests on standard input)\n");
        return 2;
    }
    Title = argv[1];
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // TAG REQUEST [ARGUMENT...]
        const size_t tagEnd = text.find(' ');
        const std::string tag = text.substr(0, tagEnd);
        std::string rest = tagEnd == std::string::npos ? "" : text.substr(tagEnd + 1);
        const size_t requestEnd = rest.find(' ');
        const std::string request = rest.substr(0, requestEnd);
        const std::string argument = requestEnd == std::string::npos ? "" : rest.substr(requestEnd + 1);
        std::printf("%s %s\n", tag.c_str(), Answer(request, argument).c_str());
        std::fflush(stdout);
    }
    return 0;
}
