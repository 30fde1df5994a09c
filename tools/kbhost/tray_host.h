// kbhostw: kbhost's host (host.h) without a console, in the notification area. Its icon's tooltip
// says what runs; its menu opens the binding file, shows the check window, pauses and resumes
// the remapping, restarts the bindings, turns Start with Windows on and off, and exits. The menu's
// commands (tray_commands.h) may also be posted to its window by another program.
//
// It holds three states: remapping (the hook installed), paused (removed by the user), and
// refused (the binding file feeds back, so the hook was not installed; the check window says why).
// Resume and Restart bindings check the file again before they install the hook, exactly as the
// start does. On 64-bit Windows its twin kbhost64.exe holds the hook for 64-bit programs: Pause
// stops the twin, which removes its hook as it ends, and Resume and Restart bindings start a new
// one, which installs its hook and reads the file afresh. So no channel to the twin is needed
// beyond the one it is started with, and both bitnesses are paused and resumed together.
#pragma once

#include "platform/win32.h"
#include "tools/kbhost/binding_watch.h"
#include "tools/kbhost/check_window.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/notify_icon.h"
#include "tools/kbhost/tray_model.h"
#include "tools/kbhost/twin.h"

#include <memory>
#include <string>
#include <vector>

class TrayHost {
public:
    explicit TrayHost(HINSTANCE instance) : instance_(instance) {}
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Runs until Exit, kbhost --stop or the end of the session; the exit status: 0 when the hook
    // was removed cleanly, 1 after a failure (shown in a message box).
    int Run();

private:
    template <class Owner>
    friend LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Holds(HWND window) const { return window_.get() == window; }
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateTrayWindow(std::string& error);
    void Pump();

    // Checks the file, publishes it and installs the hook (with the twin's), or refuses a file that
    // feeds back. False, with error, when the hook cannot be installed.
    bool Install(std::string& error);
    // The same for a file already checked and published.
    bool InstallChecked(const HostCheck& check, std::string& error);
    // The binding file was saved and has settled: checks it and publishes it, or says why not.
    void TakeSavedFile();
    // Stops the twin and removes this program's hook. False, with error, when the hook stays;
    // twinError says what went wrong when the twin did not stop cleanly (it has been ended then).
    bool Remove(std::string& error, std::string& twinError);
    // Remove for Pause and Restart bindings: the failures go to message boxes, context saying what
    // could not be done. True when this program's hook is gone; the state is then paused.
    bool RemoveHooks(const char* context);
    void Command(int id);
    void Pause();
    void Resume();
    void Restart();
    void ToggleStartWithWindows();
    void ShowMenu();
    // Opens the check window on check; the menu and the balloon give it a fresh one.
    void ShowCheckWindow(const HostCheck& check);
    // Removes the hooks and the icon and ends the loop; boxes: show failures in message boxes.
    void Shutdown(bool boxes);

    void AddIcon();
    void ShowState();
    void SetBalloon(const HostCheck& check);
    void ShowBalloon();
    std::string Tip() const;
    std::vector<std::string> Notes() const;
    void NoteTwinEnded();

    HINSTANCE instance_;
    HostSession session_;
    HostModule module_;
    HostBindings bindings_;
    BindingWatch watch_;
    bool watching_ = false;
    UniqueHandle twin_;
    UniqueWindow window_;
    UINT taskbarCreated_ = 0;
    std::unique_ptr<NotifyIcon> icon_;
    std::unique_ptr<CheckWindow> checkWindow_;
    UniqueIcon remappingIcon_;
    UniqueIcon pausedIcon_;
    char programPath_[MAX_PATH] = {};
    TrayState state_ = TrayState::Paused;
    std::string twinNote_;      // why 64-bit programs are not remapped; empty when they are
    std::string balloonTitle_;  // the balloon to show; none when empty
    std::string balloonText_;
    DWORD balloonFlags_ = 0;
    int iconTries_ = 0;
    bool busy_ = false;     // a command is being carried out (its message boxes take messages)
    bool stopped_ = false;  // Shutdown has run
    int status_ = 0;
};
