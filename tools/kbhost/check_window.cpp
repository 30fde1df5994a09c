// kbhostw's check window (check_window.h).
#include "tools/kbhost/check_window.h"

#include "tools/kbhost/shell.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/tray_report.h"

namespace {

const char Title[] = "keybind: check bindings";
const int Margin = 10;
const int Gap = 8;
const int ButtonHeight = 26;
// Both pairs of sizes count the whole window with its frame and caption, while Margin, Gap and
// ButtonHeight are distances inside the client area.
const int InitialWidth = 780;
const int InitialHeight = 420;
const int MinimumWidth = 480;
const int MinimumHeight = 260;

// A stock object belongs to the system and needs no deleting, so it is handed out as a plain HFONT
// without an owner.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

CheckWindow::CheckWindow(HINSTANCE instance, const char* bindingPath, std::function<void()> checkAgain)
    : instance_(instance), bindingPath_(bindingPath), checkAgain_(std::move(checkAgain)) {}

// Closing comes first, while Handle is still this class's override for the messages that
// destruction sends, and while listFont_ and listBrush_, which the list uses, still exist.
CheckWindow::~CheckWindow() { Close(); }

// The window is created without WS_VISIBLE, so Refresh fills and arranges it before it appears. A
// minimised window needs SW_RESTORE, because SW_SHOW would leave it minimised.
bool CheckWindow::Show(const TrayCheckText& text, std::string& error) {
    if (!window_.valid() && !Create(error)) return false;
    Refresh(text);
    ShowWindow(window_.get(), IsIconic(window_.get()) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_.get());
    return true;
}

void CheckWindow::Close() { window_.Reset(); }

// On true the message has already been processed, so the caller must not translate or dispatch it
// again.
bool CheckWindow::TakeDialogMessage(MSG& msg) {
    return window_.valid() && IsDialogMessageA(window_.get(), &msg) != FALSE;
}

bool CheckWindow::Create(std::string& error) {
    WNDCLASSA windowClass = {};
    // The class stays registered after a window closes, so a second registration would fail; only
    // the first Create gets past this test.
    if (!GetClassInfoA(instance_, KBHOSTW_CHECK_CLASS, &windowClass)) {
        windowClass.lpfnWndProc = WindowOwner::Procedure;
        windowClass.hInstance = instance_;
        windowClass.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(1));
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = KBHOSTW_CHECK_CLASS;
        if (RegisterClassA(&windowClass) == 0) {
            error = std::string("cannot register the window class ") + KBHOSTW_CHECK_CLASS + ": " +
                    SystemMessage(GetLastError());
            return false;
        }
    }
    // The last argument travels as a void pointer, so the conversion to the base class has to
    // happen here, before the type is lost.
    window_.Reset(CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, KBHOSTW_CHECK_CLASS, Title,
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, InitialWidth, InitialHeight, nullptr,
                                  nullptr, instance_, static_cast<WindowOwner*>(this)));
    if (!window_.valid()) {
        error = "cannot open the check window: " + SystemMessage(GetLastError());
        return false;
    }
    // SS_NOPREFIX keeps an ampersand in the texts as written. The controls start with no size;
    // Layout places them once Refresh has set the texts.
    const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    summary_ = CreateWindowExA(0, "STATIC", "", text, 0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    notesText_ = CreateWindowExA(0, "STATIC", "", text, 0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    // With ES_AUTOHSCROLL long lines scroll sideways instead of wrapping, which keeps the columns
    // of the fixed-pitch font aligned.
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                            0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    // For a child window the menu argument is its identifier, which comes back in the low word of
    // WM_COMMAND's wParam. Close uses IDCANCEL, the identifier that Escape also sends.
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    openButton_ = CreateWindowExA(0, "BUTTON", "&Open kbkey.xml", button, 0, 0, 0, 0, window_.get(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(CheckOpenFile)), instance_, nullptr);
    againButton_ = CreateWindowExA(0, "BUTTON", "Check &again", button, 0, 0, 0, 0, window_.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(CheckAgain)), instance_, nullptr);
    closeButton_ = CreateWindowExA(0, "BUTTON", "Close", button | BS_DEFPUSHBUTTON, 0, 0, 0, 0, window_.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance_, nullptr);
    // The font and the brush outlive the window and are reused when it opens again. If the font
    // cannot be made, the list falls back to GuiFont.
    if (!listFont_.valid())
        listFont_.Reset(CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Consolas"));
    if (!listBrush_.valid()) listBrush_.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    for (HWND control : {summary_, notesText_, openButton_, againButton_, closeButton_})
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.valid() ? listFont_.get() : GuiFont()), FALSE);
    SendMessageA(list_, EM_SETLIMITTEXT, 0, 0);
    return true;
}

void CheckWindow::Refresh(const TrayCheckText& text) {
    if (!window_.valid()) return;
    SetWindowTextA(summary_, text.summary.c_str());
    SetWindowTextA(notesText_, text.notes.c_str());
    SetWindowTextA(list_, text.list.c_str());
    Layout();
}

// Measures the text wrapped at width without drawing it. The font and the flags must match those
// of the two static controls, or the height would not fit what they show; empty text gives 0.
int CheckWindow::TextHeight(HWND control, int width) const {
    const int length = GetWindowTextLengthA(control);
    if (length == 0 || width <= 0) return 0;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(control, &text[0], length + 1);
    HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, GuiFont());
    RECT bounds = {0, 0, width, 0};
    DrawTextA(dc, text.c_str(), length, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return bounds.bottom - bounds.top;
}

// Stacks the texts from the top, fixes the buttons to the bottom and gives the list what remains.
// In a client area 381 high, with a summary of 13 and no notes, the list starts at 10 + 13 + 8 =
// 31, the buttons at 381 - 10 - 26 = 345, and the list is 345 - 8 - 31 = 306 high.
void CheckWindow::Layout() {
    RECT client;
    GetClientRect(window_.get(), &client);
    const int width = client.right - 2 * Margin;
    int y = Margin;
    const int summaryHeight = TextHeight(summary_, width);
    MoveWindow(summary_, Margin, y, width, summaryHeight, TRUE);
    y += summaryHeight + Gap;
    const int notesHeight = TextHeight(notesText_, width);
    MoveWindow(notesText_, Margin, y, width, notesHeight, TRUE);
    // Empty notes take neither height nor a gap, so the list moves up under the summary.
    if (notesHeight > 0) y += notesHeight + Gap;
    const int buttonsTop = client.bottom - Margin - ButtonHeight;
    const int listHeight = buttonsTop - Gap - y;
    MoveWindow(list_, Margin, y, width, listHeight > 0 ? listHeight : 0, TRUE);
    MoveWindow(openButton_, Margin, buttonsTop, 130, ButtonHeight, TRUE);
    MoveWindow(againButton_, Margin + 130 + Gap, buttonsTop, 110, ButtonHeight, TRUE);
    MoveWindow(closeButton_, client.right - Margin - 90, buttonsTop, 90, ButtonHeight, TRUE);
}

LRESULT CheckWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CheckOpenFile: {
            std::string error;
            if (!OpenInEditor(window_.get(), bindingPath_.c_str(), error))
                TrayErrorBox(window_.get(), "keybind could not open the binding file.", error);
            return 0;
        }
        case CheckAgain:
            checkAgain_();
            return 0;
        // No button here carries IDOK; IsDialogMessageA sends it for Enter when a window names no
        // default button.
        case IDOK:
        case IDCANCEL:
            // Reset destroys the window, which runs the WM_DESTROY case below before this call
            // returns.
            window_.Reset();
            return 0;
        }
        break;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_GETMINMAXINFO: {
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = MinimumWidth;
        limits->ptMinTrackSize.y = MinimumHeight;
        return 0;
    }
    // A read-only Edit control asks for its colours with this message, as the static controls do,
    // so the list is told apart by its handle. The brush returned stays owned by listBrush_.
    case WM_CTLCOLORSTATIC:
        // The read-only list keeps the colours of text that can be read and copied.
        if (reinterpret_cast<HWND>(lParam) == list_ && listBrush_.valid()) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(listBrush_.get());
        }
        break;
    // Once window_ is empty, Refresh does nothing and the next Show creates a new window; the
    // control handles keep their old values until then.
    case WM_DESTROY:
        // Destroyed by the system or by Reset: the window is gone, and nothing is left to destroy.
        window_.Detach();
        return 0;
    }
    return DefWindowProcA(window_.get(), message, wParam, lParam);
}
