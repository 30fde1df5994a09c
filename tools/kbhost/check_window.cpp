// kbhostw's check window (check_window.h).
#include "tools/kbhost/check_window.h"

#include "tools/kbhost/check_window_size.h"
#include "tools/kbhost/tray_commands.h"

#include <algorithm>

namespace {

const char Title[] = "keybind: check bindings";
const int Margin = 10;
const int Gap = 8;
const int ButtonHeight = 26;
const int InitialHeight = 420;
const int MinimumWidth = 480;
const int MinimumHeight = 260;
// Room beyond a line's measured width, so that a line that was measured to fit is not wrapped for
// a pixel of rounding in the control that draws it.
const int Slack = 4;

// A stock object belongs to the system and needs no deleting, so it is handed out as a plain HFONT
// without an owner.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The widest line of text drawn in font on dc, in pixels.
int WidestIn(HDC dc, HFONT font, const std::string& text) {
    const HGDIOBJ previous = SelectObject(dc, font);
    const int widest = WidestLine(text, [dc](const std::string& line) {
        RECT bounds = {0, 0, 0, 0};
        DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &bounds,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        return static_cast<int>(bounds.right - bounds.left);
    });
    SelectObject(dc, previous);
    return widest;
}

// The work area of the monitor that the mouse is on: the check window is opened from the icon's
// menu, so it opens on the screen the user is looking at.
ScreenRect WorkArea() {
    RECT area = {0, 0, 0, 0};
    POINT cursor = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetCursorPos(&cursor) && GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    else if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ScreenRect work;
    work.left = area.left;
    work.top = area.top;
    work.right = area.right;
    work.bottom = area.bottom;
    return work;
}

}  // namespace

CheckWindow::CheckWindow(HINSTANCE instance, std::function<void(int)> button)
    : instance_(instance), button_(std::move(button)) {}

// Closing comes first, while Handle is still this class's override for the messages that
// destruction sends, and while listFont_ and listBrush_, which the list uses, still exist.
CheckWindow::~CheckWindow() { Close(); }

bool CheckWindow::Show(const TrayCheckText& text, std::string& error) {
    const bool opening = !window_.valid();
    if (opening && !Create(error)) return false;
    Refresh(text);
    // An open window keeps the size the user gave it.
    if (opening) Place(text);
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
    if (!GetClassInfoA(instance_, KBHOSTW_CHECK_CLASS, &windowClass)) {
        // Redrawn whole when its size changes: the texts wrap anew at every width.
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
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
    // WS_CLIPCHILDREN: the window's own background, erased after a resize, must not paint over
    // controls that have already drawn themselves in their new places.
    window_.Reset(CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, KBHOSTW_CHECK_CLASS, Title,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, MinimumWidth,
                                  InitialHeight, nullptr, nullptr, instance_, static_cast<WindowOwner*>(this)));
    if (!window_.valid()) {
        error = "cannot open the check window: " + SystemMessage(GetLastError());
        return false;
    }
    const DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    summary_ = CreateWindowExA(0, "STATIC", "", text, 0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    notesText_ = CreateWindowExA(0, "STATIC", "", text, 0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    // Without WS_HSCROLL and ES_AUTOHSCROLL a multi-line Edit control wraps its lines at its width.
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                ES_AUTOVSCROLL,
                            0, 0, 0, 0, window_.get(), nullptr, instance_, nullptr);
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    openButton_ = CreateWindowExA(0, "BUTTON", "&Open kbkey.xml", button, 0, 0, 0, 0, window_.get(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(CheckOpenFile)), instance_, nullptr);
    againButton_ = CreateWindowExA(0, "BUTTON", "Check &again", button, 0, 0, 0, 0, window_.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(CheckAgain)), instance_, nullptr);
    closeButton_ = CreateWindowExA(0, "BUTTON", "Close", button | BS_DEFPUSHBUTTON, 0, 0, 0, 0, window_.get(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance_, nullptr);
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

void CheckWindow::Place(const TrayCheckText& text) {
    CheckWindowMeasures measures;
    HDC dc = GetDC(window_.get());
    measures.widestText = std::max(WidestIn(dc, GuiFont(), text.summary), WidestIn(dc, GuiFont(), text.notes));
    measures.widestList = WidestIn(dc, listFont_.valid() ? listFont_.get() : GuiFont(), text.list);
    ReleaseDC(window_.get(), dc);
    // The list's frame: its sunken edge, the line that the control keeps inside it on each side,
    // its inner margins and its scroll bar.
    const DWORD listMargins = static_cast<DWORD>(SendMessageA(list_, EM_GETMARGINS, 0, 0));
    measures.listFrame = 2 * GetSystemMetrics(SM_CXEDGE) + 2 + LOWORD(listMargins) + HIWORD(listMargins) +
                         GetSystemMetrics(SM_CXVSCROLL);
    measures.margins = 2 * Margin + Slack;
    RECT outer;
    RECT client;
    GetWindowRect(window_.get(), &outer);
    GetClientRect(window_.get(), &client);
    measures.windowFrame = (outer.right - outer.left) - (client.right - client.left);
    measures.minimumWidth = MinimumWidth;
    measures.height = InitialHeight;
    measures.minimumHeight = MinimumHeight;
    const ScreenRect place = CheckWindowPlace(measures, WorkArea());
    SetWindowPos(window_.get(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CheckWindow::Layout() {
    RECT client;
    GetClientRect(window_.get(), &client);
    const int width = client.right - 2 * Margin;
    int y = Margin;
    const int summaryHeight = TextHeight(summary_, width);
    MoveWindow(summary_, Margin, y, width, summaryHeight, FALSE);
    y += summaryHeight + Gap;
    const int notesHeight = TextHeight(notesText_, width);
    MoveWindow(notesText_, Margin, y, width, notesHeight, FALSE);
    if (notesHeight > 0) y += notesHeight + Gap;
    const int buttonsTop = client.bottom - Margin - ButtonHeight;
    const int listHeight = buttonsTop - Gap - y;
    MoveWindow(list_, Margin, y, width, listHeight > 0 ? listHeight : 0, FALSE);
    MoveWindow(openButton_, Margin, buttonsTop, 130, ButtonHeight, FALSE);
    MoveWindow(againButton_, Margin + 130 + Gap, buttonsTop, 110, ButtonHeight, FALSE);
    MoveWindow(closeButton_, client.right - Margin - 90, buttonsTop, 90, ButtonHeight, FALSE);
    // Moved without drawing, then drawn once, the window and every control: a control drawn as it
    // moves may be painted over by the window's background, erased after it.
    RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CheckWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CheckOpenFile:
        case CheckAgain:
            button_(LOWORD(wParam));
            return 0;
        case IDOK:
        case IDCANCEL:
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
    case WM_CTLCOLORSTATIC:
        // The read-only list keeps the colours of text that can be read and copied.
        if (reinterpret_cast<HWND>(lParam) == list_ && listBrush_.valid()) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(listBrush_.get());
        }
        break;
    case WM_DESTROY:
        // Destroyed by the system or by Reset: the window is gone, and nothing is left to destroy.
        window_.Detach();
        return 0;
    }
    return DefWindowProcA(window_.get(), message, wParam, lParam);
}
