// kbhostw's Win32 edge (tray_host.h).
#include "tools/kbhost/tray_host.h"

#include "tools/kbhost/shell.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/tray_report.h"
#include "tools/kbhost/twin.h"

#include <shellapi.h>

#include <cstdio>

namespace {

// The icon's pictures in kbhostw's resources: 1 remapping (also the program's icon), 2 paused.
const int RemappingIconId = 1;
const int PausedIconId = 2;

// The timer that tries to add the icon again while the notification area refuses it.
const UINT_PTR IconTimer = 1;
const UINT IconTimerMs = 1000;

HICON LoadTrayIcon(HINSTANCE instance, int id) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

TrayTwinReport ReportOf(const TwinReport& report) { return {report.ok, report.line}; }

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
    checkWindow_.reset(new CheckWindow(instance_, module_.bindingPath(), [this] { model_->CheckAgain(); }));
    model_.reset(new TrayModel(*this, module_.bindingPath()));

    model_->Start();
    if (model_->stopped()) return model_->status();
    // A saved binding file applies at once; a folder that cannot be watched leaves the bindings as
    // they are until Restart bindings.
    watching_ = watch_.Start(module_.bindingPath(), error);
    if (!watching_) HostError(FlavourTray.program, error);
    Pump();
    return model_->status();
}

bool TrayHost::CreateTrayWindow(std::string& error) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowOwner::Procedure;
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
                                  nullptr, instance_, static_cast<WindowOwner*>(this)));
    if (!window_.valid()) {
        error = "cannot create kbhostw's window: " + SystemMessage(GetLastError());
        return false;
    }
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    return true;
}

// Takes messages until the model has stopped. The stop event (kbhost --stop), the binding file's
// folder and the twin's end are waited for too. Calls of the hook for processes of the other
// bitness are marshalled to this thread, and those processes wait while it takes none.
void TrayHost::Pump() {
    while (!model_->stopped()) {
        HANDLE handles[3] = {session_.stop()};
        DWORD count = 1;
        const DWORD watchAt = watching_ ? count++ : MAXIMUM_WAIT_OBJECTS;
        if (watching_) handles[watchAt] = watch_.handle();
        const DWORD twinAt = twin_.valid() ? count++ : MAXIMUM_WAIT_OBJECTS;
        if (twin_.valid()) handles[twinAt] = twin_.get();
        const DWORD timeout = watching_ ? watch_.WaitMs() : INFINITE;
        const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, timeout, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            model_->StopAsked();
            break;
        }
        if (woken == WAIT_OBJECT_0 + twinAt) {
            DWORD status = 0;
            GetExitCodeProcess(twin_.get(), &status);
            twin_.Reset();
            model_->TwinEnded(status);
        }
        if ((woken == WAIT_OBJECT_0 + watchAt || woken == WAIT_TIMEOUT) && watching_) model_->FileChanged();
        if (woken == WAIT_FAILED) {
            model_->WaitFailed(SystemMessage(GetLastError()));
            break;
        }
        MSG msg;
        while (!model_->stopped() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (checkWindow_->TakeDialogMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

LRESULT TrayHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (model_ == nullptr) return DefWindowProcA(window_.get(), message, wParam, lParam);
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        model_->TaskbarCreated();
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        // A menu's command, or one that another program posted; a control's notification has lParam.
        if (lParam == 0) model_->Command(LOWORD(wParam));
        return 0;
    case KBHOSTW_CALLBACK_MESSAGE:
        switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            model_->IconClicked();
            break;
        case NIN_BALLOONUSERCLICK:
            model_->BalloonClicked();
            break;
        }
        return 0;
    case WM_TIMER:
        if (wParam == IconTimer) model_->IconTimer();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: the process may be ended as soon as this returns.
        if (wParam) model_->SessionEnds();
        return 0;
    }
    return DefWindowProcA(window_.get(), message, wParam, lParam);
}

void TrayHost::Say(const std::string& line) { TraySay(line); }

void TrayHost::Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void TrayHost::SayError(const std::string& line) { HostError(FlavourTray.program, line); }

void TrayHost::ErrorBox(const std::string& context, const std::string& error) { TrayErrorBox(nullptr, context, error); }

TrayTake TrayHost::TakeBindings(bool atStart) {
    TrayTake take{HostCheck(), false, ""};
    take.check = bindings_.Take(atStart, take.published, take.error);
    return take;
}

HostCheck TrayHost::CheckBindings() { return CheckHostBindings(module_.bindingPath()); }

void TrayHost::RebaseWatch() {
    if (watching_) watch_.Rebase();
}

bool TrayHost::FileSettled() { return watching_ && watch_.Due(); }

bool TrayHost::InstallHook(std::string& error) { return module_.Install(error); }

bool TrayHost::RemoveHook(std::string& error) { return module_.Remove(error); }

void TrayHost::NudgePrograms() { ::NudgePrograms(); }

TrayTwinReport TrayHost::StartTwin() {
    if (!TwinWanted()) return {true, ""};
    // The twin has no console to share: without CREATE_NO_WINDOW it would open one.
    return ReportOf(::StartTwin(twin_, "kbhostw.exe", CREATE_NO_WINDOW));
}

TrayTwinReport TrayHost::StopTwin() { return ReportOf(::StopTwin(twin_)); }

bool TrayHost::AddIcon(bool remapping, const std::string& tip) { return icon_->Add(IconOf(remapping), tip); }

bool TrayHost::ChangeIcon(bool remapping, const std::string& tip) { return icon_->Change(IconOf(remapping), tip); }

bool TrayHost::ShowBalloon(const TrayBalloon& balloon) {
    return icon_->Balloon(balloon.title, balloon.text, balloon.kind == TrayBalloonKind::Info ? NIIF_INFO : NIIF_WARNING);
}

bool TrayHost::RemoveIcon() { return icon_->Remove(); }

void TrayHost::StartIconTimer() { SetTimer(window_.get(), IconTimer, IconTimerMs, nullptr); }

void TrayHost::StopIconTimer() { KillTimer(window_.get(), IconTimer); }

void TrayHost::ShowMenu(const std::vector<TrayMenuItem>& items) {
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu.valid()) return;
    for (const TrayMenuItem& item : items) {
        if (item.id == 0)
            AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(menu.get(), MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED),
                        static_cast<UINT_PTR>(item.id), item.text.c_str());
    }
    POINT at;
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only while its window is the foreground one.
    SetForegroundWindow(window_.get());
    TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, at.x, at.y, 0, window_.get(),
                   nullptr);
    PostMessageA(window_.get(), WM_NULL, 0, 0);
}

bool TrayHost::ShowCheckWindow(const TrayCheckText& text, std::string& error) { return checkWindow_->Show(text, error); }

void TrayHost::RefreshCheckWindow(const TrayCheckText& text) { checkWindow_->Refresh(text); }

void TrayHost::CloseCheckWindow() { checkWindow_->Close(); }

bool TrayHost::OpenEditor(std::string& error) { return OpenInEditor(nullptr, module_.bindingPath(), error); }

bool TrayHost::StartsWithWindows() { return ::StartsWithWindows(programPath_); }

bool TrayHost::SetStartWithWindows(bool on, std::string& error) {
    return ::SetStartWithWindows(on, programPath_, error);
}

void TrayHost::EndLoop(bool clean) {
    if (window_.valid()) {
        KillTimer(window_.get(), IconTimer);
        window_.Reset();
    }
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    if (clean) session_.Release();
}
