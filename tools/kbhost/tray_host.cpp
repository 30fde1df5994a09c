// kbhostw's host in the notification area (tray_host.h).
#include "tools/kbhost/tray_host.h"

#include "tools/kbhost/shell.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/tray_model.h"
#include "tools/kbhost/tray_report.h"
#include "tools/kbhost/window_proc.h"

#include <shellapi.h>

namespace {

// The icon's pictures in kbhostw's resources: 1 remapping (also the program's icon), 2 paused.
const int RemappingIconId = 1;
const int PausedIconId = 2;

// While the notification area refuses the icon (early in a logon, before the taskbar is there),
// adding it is tried again once a second, up to this many times in all; the taskbar's
// TaskbarCreated message, when it comes, adds it at once.
const UINT_PTR IconTimer = 1;
const int IconAttempts = 60;

HICON LoadTrayIcon(HINSTANCE instance, int id) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

// A menu item's text shows "&" as an underline: a path shows it doubled.
std::string MenuText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return escaped;
}

// The balloon's text on one line, for the log.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

int TrayHost::Run() {
    std::string error;
    if (!session_.Open(FlavourTray, error) || !module_.Load(FlavourTray, error) ||
        !bindings_.Open(module_, true, error) || !CreateTrayWindow(error)) {
        TrayErrorBox(nullptr, "keybind did not start.", error);
        return 1;
    }
    if (GetModuleFileNameA(nullptr, programPath_, MAX_PATH) == 0) programPath_[0] = '\0';
    remappingIcon_.Reset(LoadTrayIcon(instance_, RemappingIconId));
    pausedIcon_.Reset(LoadTrayIcon(instance_, PausedIconId));
    icon_.reset(new NotifyIcon(window_.get(), KBHOSTW_ICON_ID, KBHOSTW_CALLBACK_MESSAGE));
    checkWindow_.reset(new CheckWindow(instance_, module_.bindingPath(), [this] { return Notes(); }));

    busy_ = true;
    if (!Install(error)) {
        TrayErrorBox(nullptr, "keybind did not start.", error);
        Shutdown(true);
        return 1;
    }
    busy_ = false;
    AddIcon();
    // A saved binding file applies at once; a folder that cannot be watched leaves the bindings as
    // they are until Restart bindings.
    watching_ = watch_.Start(module_.bindingPath(), error);
    if (!watching_) HostError(FlavourTray.program, error);
    Pump();
    return status_;
}

bool TrayHost::CreateTrayWindow(std::string& error) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OwnerWindowProc<TrayHost>;
    windowClass.hInstance = instance_;
    windowClass.lpszClassName = KBHOSTW_TRAY_CLASS;
    if (RegisterClassA(&windowClass) == 0) {
        error = std::string("cannot register the window class ") + KBHOSTW_TRAY_CLASS + ": " +
                SystemMessage(GetLastError());
        return false;
    }
    // A hidden top-level window, not a message-only one: TaskbarCreated is broadcast to top-level
    // windows.
    window_.Reset(CreateWindowExA(WS_EX_TOOLWINDOW, KBHOSTW_TRAY_CLASS, "keybind", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance_, this));
    if (!window_.valid()) {
        error = "cannot create kbhostw's window: " + SystemMessage(GetLastError());
        return false;
    }
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    return true;
}

// Takes messages until Shutdown has run. The stop event (kbhost --stop) and the twin's end are
// waited for too. Calls of the hook for processes of the other bitness are marshalled to this
// thread, and those processes wait while it takes none.
void TrayHost::Pump() {
    while (!stopped_) {
        HANDLE handles[3] = {session_.stop()};
        DWORD count = 1;
        const DWORD watchAt = watching_ ? count++ : MAXIMUM_WAIT_OBJECTS;
        if (watching_) handles[watchAt] = watch_.handle();
        const DWORD twinAt = twin_.get() != nullptr ? count++ : MAXIMUM_WAIT_OBJECTS;
        if (twin_.get() != nullptr) handles[twinAt] = twin_.get();
        const DWORD timeout = watching_ ? watch_.WaitMs() : INFINITE;
        const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, timeout, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            TraySay("asked to stop");
            Shutdown(true);
            break;
        }
        if (woken == WAIT_OBJECT_0 + twinAt) NoteTwinEnded();
        if ((woken == WAIT_OBJECT_0 + watchAt || woken == WAIT_TIMEOUT) && watching_ && !busy_ && watch_.Due())
            TakeSavedFile();
        if (woken == WAIT_FAILED) {
            TrayErrorBox(nullptr, "keybind stops.", "waiting for messages failed: " + SystemMessage(GetLastError()));
            Shutdown(true);
            break;
        }
        MSG msg;
        while (!stopped_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (checkWindow_->TakeDialogMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

bool TrayHost::Install(std::string& error) {
    const char* path = module_.bindingPath();
    bool published = false;
    std::string publishError;
    const HostCheck check = bindings_.Take(true, published, publishError);
    HostReportCheck(FlavourTray.program, path, check, "\"Check bindings...\"");
    // The programs then read the file themselves, as they do without a host.
    if (!publishError.empty()) HostError(FlavourTray.program, publishError);
    if (watching_) watch_.Rebase();
    return InstallChecked(check, error);
}

bool TrayHost::InstallChecked(const HostCheck& check, std::string& error) {
    const char* path = module_.bindingPath();
    if (check.feedback) {
        state_ = TrayState::Refused;
        TraySay(RefusalText(path, "save it (or choose \"Restart bindings\")"));
        ShowState();
        ShowCheckWindow(check);
        return true;
    }
    if (!module_.Install(error)) return false;
    TraySay(std::string("hook installed; the module reads its bindings from ") + path);
    twinNote_.clear();
    if (TwinWanted()) {
        // The twin has no console to share: without CREATE_NO_WINDOW it would open one.
        const TwinReport started = StartTwin(twin_, "kbhostw.exe", CREATE_NO_WINDOW);
        if (!started.ok) twinNote_ = started.line;
        if (!started.line.empty()) TraySay(started.line);
    }
    state_ = TrayState::Remapping;
    ShowState();
    SetBalloon(check);
    checkWindow_->Refresh(check);
    return true;
}

bool TrayHost::Remove(std::string& error, std::string& twinError) {
    const TwinReport twinStopped = StopTwin(twin_);
    if (!twinStopped.ok) {
        twinError = twinStopped.line;
        HostError(FlavourTray.program, twinError);
    }
    if (!module_.Remove(error)) return false;
    TraySay("hook removed");
    // The programs let the module go, so that the next install reaches them afresh.
    NudgePrograms();
    return true;
}

void TrayHost::Command(int id) {
    switch (id) {
    case TrayOpenFile: {
        std::string error;
        if (!OpenInEditor(nullptr, module_.bindingPath(), error))
            TrayErrorBox(nullptr, "keybind could not open the binding file.", error);
        break;
    }
    case TrayCheck:
        ShowCheckWindow(CheckHostBindings(module_.bindingPath()));
        break;
    case TrayPause:
        Pause();
        break;
    case TrayResume:
        Resume();
        break;
    case TrayRestart:
        Restart();
        break;
    case TrayStartWithWindows:
        ToggleStartWithWindows();
        break;
    case TrayExit:
        TraySay("exit");
        Shutdown(true);
        break;
    }
}

void TrayHost::Pause() {
    if (state_ == TrayState::Remapping && RemoveHooks("keybind could not pause.")) TraySay("paused");
}

void TrayHost::Resume() {
    if (state_ == TrayState::Remapping) return;
    std::string error;
    if (!Install(error)) TrayErrorBox(nullptr, "keybind could not resume.", error);
}

void TrayHost::Restart() {
    const char context[] = "keybind could not restart the bindings.";
    if (state_ == TrayState::Remapping && !RemoveHooks(context)) return;
    std::string error;
    if (!Install(error)) TrayErrorBox(nullptr, context, error);
}

bool TrayHost::RemoveHooks(const char* context) {
    std::string error;
    std::string twinError;
    const bool removed = Remove(error, twinError);
    if (!twinError.empty())
        TrayErrorBox(nullptr, "keybind's host for 64-bit programs did not stop cleanly.", twinError);
    if (!removed) {
        TrayErrorBox(nullptr, context, error);
        return false;
    }
    state_ = TrayState::Paused;
    ShowState();
    return true;
}

void TrayHost::ToggleStartWithWindows() {
    const bool on = !StartsWithWindows(programPath_);
    std::string error;
    if (!SetStartWithWindows(on, programPath_, error)) {
        TrayErrorBox(nullptr, "keybind could not change Start with Windows.", error);
        return;
    }
    TraySay(on ? "starts with Windows" : "does not start with Windows");
}

void TrayHost::ShowMenu() {
    const UniqueMenu owned(CreatePopupMenu());
    if (!owned.valid()) return;
    HMENU menu = owned.get();
    AppendMenuA(menu, MF_STRING, TrayOpenFile, MenuText(module_.bindingPath()).c_str());
    AppendMenuA(menu, MF_STRING, TrayCheck, "&Check bindings...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    if (state_ == TrayState::Remapping)
        AppendMenuA(menu, MF_STRING, TrayPause, "&Pause");
    else
        AppendMenuA(menu, MF_STRING, TrayResume, "&Resume");
    AppendMenuA(menu, MF_STRING, TrayRestart, "Re&start bindings");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | (StartsWithWindows(programPath_) ? MF_CHECKED : MF_UNCHECKED), TrayStartWithWindows,
                "Start with &Windows");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, TrayExit, "E&xit");
    POINT at;
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only while its window is the foreground one.
    SetForegroundWindow(window_.get());
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, at.x, at.y, 0, window_.get(), nullptr);
    PostMessageA(window_.get(), WM_NULL, 0, 0);
}

void TrayHost::ShowCheckWindow(const HostCheck& check) {
    std::string error;
    if (!checkWindow_->Show(check, error)) TrayErrorBox(nullptr, "keybind could not check the bindings.", error);
}

void TrayHost::Shutdown(bool boxes) {
    if (stopped_) return;
    bool clean = true;
    std::string error;
    std::string twinError;
    if (state_ == TrayState::Remapping) {
        const bool removed = Remove(error, twinError);
        clean = removed && twinError.empty();
        if (boxes && !twinError.empty())
            TrayErrorBox(nullptr, "keybind's host for 64-bit programs did not stop cleanly.", twinError);
        if (!removed && boxes)
            TrayErrorBox(nullptr, "keybind stopped without removing its keyboard hook.", error);
        else if (!removed)
            HostError(FlavourTray.program, error);
    }
    state_ = TrayState::Paused;
    if (icon_ != nullptr && icon_->added() && icon_->Remove()) TraySay("icon removed");
    if (checkWindow_ != nullptr) checkWindow_->Close();
    if (window_.valid()) {
        KillTimer(window_.get(), IconTimer);
        window_.Reset();
    }
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    if (clean) session_.Release();
    TraySay("stopped");
    status_ = clean ? 0 : 1;
    stopped_ = true;
}

void TrayHost::AddIcon() {
    ++iconTries_;
    if (icon_->Add(state_ == TrayState::Remapping ? remappingIcon_.get() : pausedIcon_.get(), Tip())) {
        KillTimer(window_.get(), IconTimer);
        TraySay("icon added: \"" + Tip() + "\"");
        if (!balloonTitle_.empty()) ShowBalloon();
        return;
    }
    if (iconTries_ == 1) {
        SetTimer(window_.get(), IconTimer, 1000, nullptr);
    } else if (iconTries_ >= IconAttempts) {
        KillTimer(window_.get(), IconTimer);
        TrayErrorBox(nullptr, "keybind runs without its icon.",
                     "the notification area did not take keybind's icon within " + std::to_string(IconAttempts) +
                         " seconds; stop it with \"kbhost --stop\"");
    }
}

void TrayHost::TakeSavedFile() {
    const char* path = module_.bindingPath();
    bool published = false;
    std::string error;
    const HostCheck check = bindings_.Take(false, published, error);
    if (!error.empty()) {
        TrayErrorBox(nullptr, "keybind could not apply the saved binding file.", error);
        return;
    }
    checkWindow_->Refresh(check);
    if (!published) {
        TraySay(NotAppliedText(path, check));
        balloonTitle_ = "keybind: the saved kbkey.xml was not applied";
        balloonText_ = (check.feedback ? std::string("A binding feeds back into its own trigger")
                        : !check.read  ? std::string("The module cannot read the file")
                                       : CountText(check.errors, check.warnings)) +
                       "; the bindings in use stay as they were. Click here to see why.";
        balloonFlags_ = NIIF_WARNING;
        ShowBalloon();
        return;
    }
    TraySay(AppliedText(path, check));
    // A file that fed back installed no hook: mended, it does now.
    if (state_ == TrayState::Refused) {
        busy_ = true;
        if (!InstallChecked(check, error)) TrayErrorBox(nullptr, "keybind could not install its keyboard hook.", error);
        busy_ = false;
        return;
    }
    ShowState();
    if (check.errors + check.warnings > 0) SetBalloon(check);
}

void TrayHost::ShowState() {
    if (icon_->Change(state_ == TrayState::Remapping ? remappingIcon_.get() : pausedIcon_.get(), Tip()))
        TraySay("icon changed: \"" + Tip() + "\"");
}

// The balloon at an install: the counts when the check found mistakes, that the file is not read,
// and why 64-bit programs are not remapped. Clicking it opens the check window. The path is left
// to the check window, so that the counts always fit. Shown once the icon is there.
void TrayHost::SetBalloon(const HostCheck& check) {
    std::string title;
    std::string text;
    DWORD flags = NIIF_WARNING;
    if (!check.read) {
        title = "keybind binds no keys";
        text = "The module cannot read kbkey.xml. Click here to see why.";
    } else if (check.errors + check.warnings > 0) {
        title = "keybind: kbkey.xml has mistakes";
        text = CountText(check.errors, check.warnings) + "; the rest of the file is in use. Click here to see them.";
    }
    if (!twinNote_.empty()) {
        if (title.empty()) {
            title = "keybind";
            flags = NIIF_INFO;
        }
        text += (text.empty() ? "" : "\n") + twinNote_;
    }
    balloonTitle_ = title;
    balloonText_ = text;
    balloonFlags_ = flags;
    if (icon_->added()) ShowBalloon();
}

void TrayHost::ShowBalloon() {
    if (balloonTitle_.empty()) return;
    if (icon_->Balloon(balloonTitle_, balloonText_, balloonFlags_))
        TraySay("balloon: " + balloonTitle_ + ": " + OneLine(balloonText_));
    balloonTitle_.clear();
}

std::string TrayHost::Tip() const { return TrayTip(state_, module_.bindingPath()); }

std::vector<std::string> TrayHost::Notes() const {
    std::vector<std::string> notes;
    if (state_ == TrayState::Refused)
        notes.push_back(
            "The hook is not installed: a binding feeds back into its own trigger, and the module would repeat its "
            "keys without end. Fix the file and save it, or choose Restart bindings in keybind's menu.");
    if (state_ == TrayState::Paused) notes.push_back("keybind is paused: choose Resume in its menu to remap again.");
    if (state_ == TrayState::Remapping && !twinNote_.empty()) notes.push_back(twinNote_);
    return notes;
}

void TrayHost::NoteTwinEnded() {
    DWORD status = 0;
    GetExitCodeProcess(twin_.get(), &status);
    twin_.Reset(nullptr);
    twinNote_ = "64-bit programs are no longer remapped: kbhost64.exe ended with exit status " + std::to_string(status);
    TraySay(twinNote_);
    balloonTitle_ = "keybind";
    balloonText_ = twinNote_ + ". Choose Restart bindings to start it again.";
    balloonFlags_ = NIIF_WARNING;
    ShowBalloon();
}

LRESULT TrayHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        // Explorer has started again, with an empty notification area.
        icon_->Remove();
        iconTries_ = 0;
        AddIcon();
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        // A command that comes while another one is carried out (through the message loop of a
        // message box it shows) is dropped: the user may choose it again.
        if (!busy_ && lParam == 0) {
            busy_ = true;
            Command(LOWORD(wParam));
            busy_ = false;
        }
        return 0;
    case KBHOSTW_CALLBACK_MESSAGE:
        if (busy_) return 0;
        switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            ShowMenu();
            break;
        case NIN_BALLOONUSERCLICK:
            ShowCheckWindow(CheckHostBindings(module_.bindingPath()));
            break;
        }
        return 0;
    case WM_TIMER:
        if (wParam == IconTimer && !icon_->added()) AddIcon();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: the process may be ended as soon as this returns.
        if (wParam) Shutdown(false);
        return 0;
    }
    return DefWindowProcA(window_.get(), message, wParam, lParam);
}
