// kbhostw: the host model (host_model.h) in the notification area. This is its Win32 edge: the
// shared edge (host_edge.h) for the lines, the file, the hook and the twin, and here what kbhost
// has not: the icon (notify_icon.h) with its three pictures, the balloon, the menu, the check
// window (check_window.h), message boxes (tray_report.h), and the editor, the folder, the readme
// and the Run value (shell.h). It turns the tray window's messages and the waits of its message
// loop into the model's events. The menu's commands (tray_commands.h) may also be posted to its
// window by another program; a second kbhostw posts the one that opens the menu.
//
// What runs a message loop of its own (a message box, the menu) is not done inside a call of the
// model: it is posted to the tray window and done when the message comes, so that the events it
// lets through reach a model that is not inside another one. The shell's verbs, which may wait,
// run on a thread of their own.
//
// On 64-bit Windows its twin kbhost64.exe holds the hook for 64-bit programs: Pause stops the twin,
// which removes its hook as it ends, and Resume and Restart bindings start a new one, which installs
// its hook and reads the published bindings afresh.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/check_window.h"
#include "tools/kbhost/host_edge.h"
#include "tools/kbhost/notify_icon.h"
#include "tools/kbhost/window_proc.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class TrayHost : private HostEdge, private WindowOwner {
public:
    explicit TrayHost(HINSTANCE instance);
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Runs until Exit, kbhost --stop or the end of the session; the exit status: 0 when the hook
    // was removed cleanly, 1 after a failure (shown in a message box).
    int Run();

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CreateTrayWindow(std::string& error);
    void Pump();
    void AddIcon();
    void ShowPosted();
    bool TakeMessage(MSG& msg) override;
    bool StartsWithWindowsNow() const;

    // HostPort: what only the notification area has.
    void ShowError(const std::string& context, const std::string& error) override;
    void ShowState(const HostView& view, bool afresh) override;
    void ShowBalloon(const TrayBalloon& balloon) override;
    void ShowMenu(const std::vector<TrayMenuItem>& items) override;
    void ShowCheckWindow(const TrayCheckText& text) override;
    void RefreshCheckWindow(const TrayCheckText& text) override;
    void CloseCheckWindow() override;
    void Open(HostAction action) override;
    void SetStartWithWindows(bool on) override;
    void EndLoop(bool clean, int status) override;

    HICON IconOf(HostIcon icon) const;

    // What waits for the tray window's next posted message: a box, or the menu.
    struct Posted {
        enum Kind { Box, Menu } kind;
        std::string context;
        std::string error;
        std::vector<TrayMenuItem> items;
    };

    HINSTANCE instance_;
    UINT taskbarCreated_ = 0;
    std::unique_ptr<NotifyIcon> icon_;
    std::unique_ptr<CheckWindow> checkWindow_;
    UniqueIcon icons_[3];  // by HostIcon
    HostView view_ = {HostIcon::Paused, ""};
    bool viewShown_ = false;  // the model has shown a state: the icon is wanted
    int iconTries_ = 0;
    TrayBalloon balloon_ = {"", "", TrayBalloonKind::Warning};  // to show once the icon is there
    bool balloonShown_ = false;
    std::deque<Posted> posted_;
    bool sessionEnds_ = false;
    char programPath_[MAX_PATH] = {};
    std::unique_ptr<HostModel> model_;
};
