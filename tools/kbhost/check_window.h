// kbhostw's check window: the texts that the tray's model makes of a check (TrayCheckText: the
// counts at the top, then what the host has to say, then kbkey check's findings and the modes and
// bindings as kbkey list prints them), and buttons that open the file in the editor, check it again
// and close the window. A plain top-level window with a button on the taskbar; one at a time.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/host_model.h"
#include "tools/kbhost/window_proc.h"

#include <functional>
#include <string>

class CheckWindow : private WindowOwner {
public:
    // button is called with CheckOpenFile or CheckAgain (tray_commands.h) when the button is
    // pressed: the host's model opens the file, or gives fresh texts.
    CheckWindow(HINSTANCE instance, std::function<void(int)> button);
    ~CheckWindow();
    CheckWindow(const CheckWindow&) = delete;
    CheckWindow& operator=(const CheckWindow&) = delete;

    // Opens the window showing text, or brings the open one to the front showing it. False, with
    // error, when the window cannot be made.
    bool Show(const TrayCheckText& text, std::string& error);
    // Shows text when the window is open.
    void Refresh(const TrayCheckText& text);
    // Destroys the window when it is open.
    void Close();
    // Keyboard navigation for the window's controls (Tab, Escape): true when msg was the window's
    // and has been handled.
    bool TakeDialogMessage(MSG& msg);

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Create(std::string& error);
    // Sizes the window that has just opened to fit text's longest line (check_window_size.h).
    void Place(const TrayCheckText& text);
    void Layout();
    int TextHeight(HWND control, int width) const;

    HINSTANCE instance_;
    std::function<void(int)> button_;
    // window_ (WindowOwner's): its controls are its children, destroyed with it.
    HWND summary_ = nullptr;  // the counts: a line, or two broken at "\r\n"
    HWND notesText_ = nullptr;
    HWND list_ = nullptr;  // the findings and the bindings, a read-only Edit control
    HWND openButton_ = nullptr;
    HWND againButton_ = nullptr;
    HWND closeButton_ = nullptr;
    UniqueFont listFont_;
    UniqueBrush listBrush_;
};
