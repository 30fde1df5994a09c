// kbhostw's Win32 edge (tray_host.h).
#include "tools/kbhost/tray_host.h"

#include "tools/kbhost/second_launch.h"
#include "tools/kbhost/shell.h"
#include "tools/kbhost/tray_commands.h"
#include "tools/kbhost/tray_report.h"

#include <shellapi.h>

namespace {

// The icon's pictures in kbhostw's resources, by HostIcon: 1 remapping (also the program's
// icon), 2 paused, 3 not remapping.
const int IconIds[3] = {1, 2, 3};

// The timer that tries to add the icon again while the notification area refuses it (early in a
// logon, before the taskbar is there), once a second up to IconAttempts times in all; TaskbarCreated,
// when it comes, adds it at once.
const UINT_PTR IconTimer = 1;
const UINT IconTimerMs = 1000;
const int IconAttempts = 60;

// How long the end of the session is held off while the hooks are removed and the twin stops.
const DWORD SessionEndWaitMs = 5000;

// What the tray window posts itself to show what waits in posted_.
const UINT PostedMessage = WM_APP + 2;

HICON LoadTrayIcon(HINSTANCE instance, int id) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
}

// The balloon's text on one line, for the log.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

TrayHost::TrayHost(HINSTANCE instance) : HostEdge(FlavourTray.program, "kbhostw.exe", CREATE_NO_WINDOW), instance_(instance) {}

int TrayHost::Run() {
    std::string error;
    if (!HostEdge::Open(FlavourTray, error)) {
        // A second launch opens the running one's menu, or says where it is: no error.
        if (alreadyRunning() && ShowRunningHost()) return 0;
        TrayErrorBox(nullptr, "keybind did not start.", error);
        return 1;
    }
    if (!CreateTrayWindow(error)) {
        TrayErrorBox(nullptr, "keybind did not start.", error);
        return 1;
    }
    if (GetModuleFileNameA(nullptr, programPath_, MAX_PATH) == 0) programPath_[0] = '\0';
    for (int i = 0; i < 3; ++i) icons_[i].Reset(LoadTrayIcon(instance_, IconIds[i]));
    icon_.reset(new NotifyIcon(window_.get(), KBHOSTW_ICON_ID, KBHOSTW_CALLBACK_MESSAGE));
    checkWindow_.reset(new CheckWindow(instance_, [this](int button) {
        if (button == CheckAgain)
            Deliver([](HostModel& m) { m.CheckAgain(); });
        else
            Deliver([](HostModel& m) { m.Command(TrayEditFile, false); });
    }));
    model_.reset(new HostModel(*this, TrayFront, bindingPath()));
    Drive(*model_);
    Pump();
    // What was still to be shown when the model stopped (why it did not start, why the hook
    // stayed) is shown now, unless the session is ending.
    while (!posted_.empty() && !sessionEnds_) {
        const Posted next = posted_.front();
        posted_.pop_front();
        if (next.kind == Posted::Box) TrayErrorBox(nullptr, next.context, next.error);
    }
    return status();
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

// Takes messages until the model has stopped (host_edge.h).
void TrayHost::Pump() {
    while (!stopped()) PumpOnce();
}

bool TrayHost::TakeMessage(MSG& msg) { return checkWindow_->TakeDialogMessage(msg); }

bool TrayHost::StartsWithWindowsNow() const { return ::StartsWithWindows(programPath_); }

LRESULT TrayHost::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (model_ == nullptr) return DefWindowProcA(window_.get(), message, wParam, lParam);
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        Deliver([](HostModel& m) { m.TaskbarCreated(); });
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        // A menu's command, or one that another program posted; a control's notification has lParam.
        if (lParam == 0) {
            const int id = LOWORD(wParam);
            const bool starts = StartsWithWindowsNow();
            Deliver([id, starts](HostModel& m) { m.Command(id, starts); });
        }
        return 0;
    case KBHOSTW_CALLBACK_MESSAGE:
        switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: {
            const bool starts = StartsWithWindowsNow();
            Deliver([starts](HostModel& m) { m.IconClicked(starts); });
            break;
        }
        case NIN_BALLOONUSERCLICK:
            Deliver([](HostModel& m) { m.BalloonClicked(); });
            break;
        }
        return 0;
    case PostedMessage:
        ShowPosted();
        return 0;
    case WM_TIMER:
        if (wParam == IconTimer) AddIcon();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: the process may be ended as soon as this returns.
        if (wParam) {
            sessionEnds_ = true;
            Deliver([](HostModel& m) { m.SessionEnds(); });
            // The stop waits for the twin in the message loop: it is held here until it is done.
            const DWORD start = GetTickCount();
            while (!stopped() && GetTickCount() - start < SessionEndWaitMs) PumpOnce(SessionEndWaitMs);
        }
        return 0;
    }
    return DefWindowProcA(window_.get(), message, wParam, lParam);
}

// Shows what waits first in posted_. A box or the menu runs a message loop of its own, through
// which events reach the model; the box's close is an event too.
void TrayHost::ShowPosted() {
    if (posted_.empty() || !window_.valid()) return;
    const Posted next = posted_.front();
    posted_.pop_front();
    switch (next.kind) {
    case Posted::Box:
        TrayErrorBox(nullptr, next.context, next.error);
        Deliver([](HostModel& m) { m.BoxClosed(); });
        break;
    case Posted::Menu: {
        const UniqueMenu menu(CreatePopupMenu());
        if (!menu.valid()) return;
        for (const TrayMenuItem& item : next.items) {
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
        break;
    }
    }
}

void TrayHost::ShowError(const std::string& context, const std::string& error) {
    Posted box{Posted::Box, context, error, {}};
    posted_.push_back(box);
    if (window_.valid()) PostMessageA(window_.get(), PostedMessage, 0, 0);
}

HICON TrayHost::IconOf(HostIcon icon) const {
    const HICON picture = icons_[static_cast<int>(icon)].get();
    // A build without the third picture shows the paused one for it.
    return picture != nullptr ? picture : icons_[static_cast<int>(HostIcon::Paused)].get();
}

void TrayHost::ShowState(const HostView& view, bool afresh) {
    view_ = view;
    viewShown_ = true;
    if (afresh) {
        // Explorer started again, with an empty notification area.
        icon_->Remove();
        iconTries_ = 0;
    }
    if (!icon_->added()) return AddIcon();
    if (icon_->Change(IconOf(view.icon), view.tip)) Say("icon changed: \"" + view.tip + "\"");
}

// Adds the icon, or tries again each second while the notification area refuses it.
void TrayHost::AddIcon() {
    if (!viewShown_ || icon_->added() || stopped()) return;
    ++iconTries_;
    if (icon_->Add(IconOf(view_.icon), view_.tip)) {
        KillTimer(window_.get(), IconTimer);
        Say("icon added: \"" + view_.tip + "\"");
        if (!balloon_.title.empty()) ShowBalloon(balloon_);
        return;
    }
    if (iconTries_ == 1) {
        SetTimer(window_.get(), IconTimer, IconTimerMs, nullptr);
    } else if (iconTries_ >= IconAttempts) {
        KillTimer(window_.get(), IconTimer);
        Deliver([](HostModel& m) { m.IconRefused(IconAttempts); });
    }
}

// A balloon is shown once the icon is there; one with no title takes a balloon shown before away.
void TrayHost::ShowBalloon(const TrayBalloon& balloon) {
    if (balloon.title.empty()) {
        balloon_.title.clear();
        if (balloonShown_ && icon_->Balloon("", "", NIIF_NONE)) Say("balloon taken away");
        balloonShown_ = false;
        return;
    }
    if (!icon_->added()) {
        balloon_ = balloon;
        return;
    }
    balloon_.title.clear();
    if (icon_->Balloon(balloon.title, balloon.text, balloon.kind == TrayBalloonKind::Info ? NIIF_INFO : NIIF_WARNING)) {
        balloonShown_ = true;
        Say("balloon: " + balloon.title + ": " + OneLine(balloon.text));
    }
}

void TrayHost::ShowMenu(const std::vector<TrayMenuItem>& items) {
    Posted menu{Posted::Menu, "", "", items};
    posted_.push_back(menu);
    PostMessageA(window_.get(), PostedMessage, 0, 0);
}

void TrayHost::ShowCheckWindow(const TrayCheckText& text) {
    std::string error;
    if (!checkWindow_->Show(text, error)) Queue([error](HostModel& m) { m.ActionFailed(HostAction::CheckWindow, error); });
}

void TrayHost::RefreshCheckWindow(const TrayCheckText& text) { checkWindow_->Refresh(text); }

void TrayHost::CloseCheckWindow() { checkWindow_->Close(); }

// The shell's verbs may wait (and run a message loop of their own): they run on the shell's thread.
void TrayHost::Open(HostAction action) {
    const std::string path = bindingPath();
    shell().Post([action, path] {
        std::string error;
        bool opened = false;
        if (action == HostAction::EditFile) opened = OpenInEditor(nullptr, path.c_str(), error);
        if (action == HostAction::OpenFolder) opened = OpenFolder(nullptr, path.c_str(), error);
        if (action == HostAction::Help) {
            char readme[MAX_PATH];
            opened = PathBesideModule(nullptr, "README.txt", readme) && OpenHelp(nullptr, readme, error);
            if (!opened && error.empty()) error = "the folder of kbhostw.exe is too long a path for README.txt";
        }
        if (opened) return Answer();
        return Answer([action, error](HostModel& m) { m.ActionFailed(action, error); });
    });
}

// The registry, like the shell, is written on the shell's thread.
void TrayHost::SetStartWithWindows(bool on) {
    const std::string program = programPath_;
    shell().Post([on, program] {
        std::string error;
        const bool ok = ::SetStartWithWindows(on, program.c_str(), error);
        return Answer([on, ok, error](HostModel& m) { m.StartWithWindowsSet(on, ok, error); });
    });
}

void TrayHost::EndLoop(bool clean, int status) {
    if (window_.valid()) KillTimer(window_.get(), IconTimer);
    if (icon_ != nullptr && icon_->added() && icon_->Remove()) Say("icon removed");
    // Only the boxes are still to be shown once the loop has ended.
    for (auto it = posted_.begin(); it != posted_.end();)
        it = it->kind == Posted::Box ? it + 1 : posted_.erase(it);
    window_.Reset();
    HostEdge::EndLoop(clean, status);
}
