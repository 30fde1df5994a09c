// kbhostw: kbhost's host (host.h) without a console, in the notification area. Its rules are the
// tray's model (tray_model.h): this is its Win32 edge, which turns the window's messages and the
// waits of its message loop into the model's events and carries out what the model asks through
// TrayPort: the hook and the twin (host.h, twin.h), the icon (notify_icon.h), the menu, the check
// window (check_window.h), the editor and the Run value (shell.h), lines and message boxes
// (tray_report.h). The menu's commands (tray_commands.h) may also be posted to its window by
// another program.
//
// On 64-bit Windows its twin kbhost64.exe holds the hook for 64-bit programs: Pause stops the twin,
// which removes its hook as it ends, and Resume and Restart bindings start a new one, which installs
// its hook and reads the file afresh. So no channel to the twin is needed beyond the one it is
// started with, and both bitnesses are paused and resumed together.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/binding_watch.h"
#include "tools/kbhost/check_window.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/notify_icon.h"
#include "tools/kbhost/tray_model.h"
#include "tools/kbhost/window_proc.h"

#include <memory>
#include <string>
#include <vector>

class TrayHost : private TrayPort, private WindowOwner {
public:
    explicit TrayHost(HINSTANCE instance) : instance_(instance) {}
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Runs until Exit, kbhost --stop or the end of the session; the exit status: 0 when the hook
    // was removed cleanly, 1 after a failure (shown in a message box).
    int Run();

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool CreateTrayWindow(std::string& error);
    void Pump();

    // TrayPort: what the model asks, each a call or a few.
    void Say(const std::string& line) override;
    void Print(const std::string& line) override;
    void SayError(const std::string& line) override;
    void ErrorBox(const std::string& context, const std::string& error) override;
    TrayTake TakeBindings(bool atStart) override;
    HostCheck CheckBindings() override;
    void RebaseWatch() override;
    bool FileSettled() override;
    bool InstallHook(std::string& error) override;
    bool RemoveHook(std::string& error) override;
    void NudgePrograms() override;
    TrayTwinReport StartTwin() override;
    TrayTwinReport StopTwin() override;
    bool AddIcon(bool remapping, const std::string& tip) override;
    bool ChangeIcon(bool remapping, const std::string& tip) override;
    bool ShowBalloon(const TrayBalloon& balloon) override;
    bool RemoveIcon() override;
    void StartIconTimer() override;
    void StopIconTimer() override;
    void ShowMenu(const std::vector<TrayMenuItem>& items) override;
    bool ShowCheckWindow(const TrayCheckText& text, std::string& error) override;
    void RefreshCheckWindow(const TrayCheckText& text) override;
    void CloseCheckWindow() override;
    bool OpenEditor(std::string& error) override;
    bool StartsWithWindows() override;
    bool SetStartWithWindows(bool on, std::string& error) override;
    void EndLoop(bool clean) override;

    HICON IconOf(bool remapping) const { return remapping ? remappingIcon_.get() : pausedIcon_.get(); }

    HINSTANCE instance_;
    HostSession session_;
    HostModule module_;
    HostBindings bindings_;
    BindingWatch watch_;
    bool watching_ = false;
    UniqueHandle twin_;
    UINT taskbarCreated_ = 0;
    std::unique_ptr<NotifyIcon> icon_;
    std::unique_ptr<CheckWindow> checkWindow_;
    UniqueIcon remappingIcon_;
    UniqueIcon pausedIcon_;
    char programPath_[MAX_PATH] = {};
    std::unique_ptr<TrayModel> model_;
};
