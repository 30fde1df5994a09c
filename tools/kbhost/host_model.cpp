// The hosts' core (host_model.h).
#include "tools/kbhost/host_model.h"

#include "tools/check/binding_list.h"
#include "tools/kbhost/tray_text.h"

const HostFront ConsoleFront = {"\"kbkey check\"", "start kbhost again", "; stop with Ctrl+C or \"kbhost --stop\"",
                                "start kbhost again", true};
const HostFront TrayFront = {"\"Check bindings...\"", "save it (or choose \"Restart bindings\")", "",
                             "choose Restart bindings", false};

namespace {

const char TipPrefix[] = "keybind: ";

// The gate: for each kind of event, what it comes to at each moment (Idle, Busy, TwinStarting,
// BoxOpen, Stopping, Stopped). A saved file waits until the model is free and no box is open; a
// command that comes while the model is not free is dropped, and the user may give it again; a
// stop waits for the job under way, but not for a twin that takes its time to start (up to 20 s:
// the start is given up), and goes on while a box is open; the end of the session stops the host
// at once, even while it stops already (then only its boxes go).
struct GateRow {
    HostEventKind kind;
    Gate at[6];
};
const Gate R = Gate::Run;
const Gate W = Gate::Defer;
const Gate X = Gate::Drop;
const GateRow Gates[] = {
    //                            Idle Busy Twin Box Stopping Stopped
    {HostEventKind::Start,       {R, X, X, X, X, X}},
    {HostEventKind::FileSettled, {R, W, W, W, X, X}},
    {HostEventKind::Command,     {R, X, X, X, X, X}},
    {HostEventKind::Stop,        {R, W, R, R, X, X}},
    {HostEventKind::SessionEnds, {R, W, R, R, R, X}},
    {HostEventKind::Notice,   {R, R, R, R, X, X}},
    {HostEventKind::Taskbar,     {R, R, R, R, R, X}},
};

std::string Joined(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return text;
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// "kbkey.xml" and what it is in a few words, for the balloon and the tooltip after a file is not
// applied: "A binding feeds back into its own trigger", "1 error and 0 warnings".
std::string Why(const HostCheck& check) {
    if (!check.Read()) return "The module cannot read the file";
    return Capitalised(MistakesText(check));
}

}  // namespace

Gate GateFor(HostEventKind kind, HostMoment moment) {
    for (const GateRow& row : Gates)
        if (row.kind == kind) return row.at[static_cast<int>(moment)];
    return Gate::Drop;
}

HostMoment HostModel::Moment() const {
    if (state_ == HostState::Stopped) return HostMoment::Stopped;
    if (job_ == Job::Stop) return HostMoment::Stopping;
    if (step_ == Step::StartingTwin) return HostMoment::TwinStarting;
    if (job_ != Job::None) return HostMoment::Busy;
    if (boxesOpen_ > 0) return HostMoment::BoxOpen;
    return HostMoment::Idle;
}

// Runs the gate on an event: true when it is to run now; a deferred one is noted.
bool HostModel::Admit(HostEventKind kind) {
    const Gate gate = GateFor(kind, Moment());
    if (gate == Gate::Defer) {
        if (kind == HostEventKind::FileSettled) saveWaiting_ = true;
        if (kind == HostEventKind::Stop || kind == HostEventKind::SessionEnds) stopWaiting_ = true;
        if (kind == HostEventKind::SessionEnds) boxes_ = false;
    }
    return gate == Gate::Run;
}

// ---- the events

void HostModel::Start() {
    if (state_ != HostState::Starting || !Admit(HostEventKind::Start)) return;
    Begin(Job::Start);
    BeginInstall();
}

void HostModel::FileSettled() {
    if (!Admit(HostEventKind::FileSettled)) return;
    Begin(Job::Save);
    step_ = Step::Reading;
    port_.ReadFile();
}

void HostModel::Command(int id, bool startsWithWindows) {
    startsWithWindows_ = startsWithWindows;
    if (!Admit(HostEventKind::Command)) return;
    switch (id) {
    case TrayEditFile:
        port_.Open(HostAction::EditFile);
        break;
    case TrayOpenFolder:
        port_.Open(HostAction::OpenFolder);
        break;
    case TrayHelp:
        port_.Open(HostAction::Help);
        break;
    case TrayCheck:
        Begin(Job::Check);
        checkOpens_ = true;
        step_ = Step::Reading;
        port_.ReadFile();
        break;
    case TrayPause:
        if (!hookInstalled_) break;
        Begin(Job::Pause);
        BeginRemove();
        break;
    case TrayResume:
        if (hookInstalled_) break;
        Begin(Job::Resume);
        BeginInstall();
        break;
    case TrayRestart:
        Begin(Job::Restart);
        if (hookInstalled_)
            BeginRemove();
        else
            BeginInstall();
        break;
    case TrayStartWithWindows:
        port_.SetStartWithWindows(!startsWithWindows_);
        break;
    case TrayShowMenu:
        port_.ShowMenu(Menu(startsWithWindows_));
        break;
    case TrayExit:
        port_.Say("exit");
        BeginStop(true);
        break;
    }
}

void HostModel::IconClicked(bool startsWithWindows) {
    startsWithWindows_ = startsWithWindows;
    if (Admit(HostEventKind::Command)) port_.ShowMenu(Menu(startsWithWindows));
}

void HostModel::BalloonClicked() { Command(TrayCheck, startsWithWindows_); }

void HostModel::CheckAgain() {
    if (!Admit(HostEventKind::Command)) return;
    Begin(Job::Check);
    checkOpens_ = false;
    step_ = Step::Reading;
    port_.ReadFile();
}

void HostModel::TwinEnded(unsigned long status) {
    if (!Admit(HostEventKind::Notice)) return;
    twinRunning_ = false;
    twinNote_ = "64-bit programs are no longer remapped: kbhost64.exe ended with exit status " + std::to_string(status);
    port_.Say(twinNote_);
    ShowBalloon({"keybind", twinNote_ + ". Choose Restart bindings to start it again.", TrayBalloonKind::Warning});
}

void HostModel::StopAsked() {
    if (!Admit(HostEventKind::Stop)) return;
    port_.Say("asked to stop");
    BeginStop(true);
}

void HostModel::WaitFailed(const std::string& error) {
    if (!Admit(HostEventKind::Stop)) return;
    Error("keybind stops.", "waiting for messages failed: " + error);
    BeginStop(true);
}

void HostModel::WatchFailed(const std::string& error) {
    if (!stopped()) port_.SayError(error);
}

void HostModel::SessionEnds() {
    const HostMoment moment = Moment();
    if (!Admit(HostEventKind::SessionEnds)) return;
    boxes_ = false;
    // A stop under way goes on, now without boxes.
    if (moment != HostMoment::Stopping) BeginStop(false);
}

void HostModel::TaskbarCreated() {
    if (Admit(HostEventKind::Taskbar) && state_ != HostState::Starting) ShowState(true);
}

void HostModel::IconRefused(int seconds) {
    if (stopped()) return;
    Error("keybind runs without its icon.", "the notification area did not take keybind's icon within " +
                                                std::to_string(seconds) + " seconds; stop it with \"kbhost --stop\"");
}

void HostModel::ProgramsNotReached(const std::string& bitness, int calls) {
    // Said once an install: the count goes on while the chain stays as it is.
    if (!Admit(HostEventKind::Notice) || !chainNote_.empty() || !hookInstalled_) return;
    chainNote_ = NotReachedText(bitness, calls, front_.reinstall);
    port_.Say(chainNote_);
    ShowBalloon({"keybind: " + bitness + " programs are not reached", Capitalised(chainNote_) + ".",
                 TrayBalloonKind::Warning});
    port_.RefreshCheckWindow(CheckWindowText());
}

void HostModel::LiveReloadOff(const std::string& why) {
    if (stopped() || !liveOff_.empty()) return;
    liveOff_ = why;
    port_.SayError(why);
    ShowBalloon({"keybind: live reload is off", Capitalised(why) + ".", TrayBalloonKind::Warning});
}

// ---- the answers

void HostModel::FileRead(const HostTake& take) {
    if (step_ != Step::Reading) return;
    step_ = Step::None;
    onDisk_ = take;
    if (stopWaiting_) return BeginStop(stopBoxes_);
    switch (job_) {
    case Job::Check:
        if (checkOpens_)
            port_.ShowCheckWindow(CheckWindowText());
        else
            port_.RefreshCheckWindow(CheckWindowText());
        return Finish();
    case Job::Save:
        return TakeSaved(take);
    default:
        return TakeRead(take);
    }
}

void HostModel::Published(bool ok, const std::string& error) {
    if (step_ != Step::Publishing) return;
    step_ = Step::None;
    if (job_ == Job::Save) {
        if (!ok) {
            Error("keybind could not apply the saved binding file.", error);
            return Finish();
        }
        Use(pending_, false);
        port_.Say(AppliedText(pending_.check));
        appliedAt_ = pending_.takenAt;
        notApplied_ = false;
        if (stopWaiting_) return BeginStop(stopBoxes_);
        // A file that fed back installed no hook: mended, it does now.
        if (!hookInstalled_ && state_ == HostState::FeedsBack) return BeginHook();
        if (state_ != HostState::Paused) state_ = InUseState();
        ShowState();
        if (pending_.check.HasMistakes())
            SetInstallBalloon();
        else
            port_.ShowBalloon({"", "", TrayBalloonKind::Info});  // a warning shown before is past
        port_.RefreshCheckWindow(CheckWindowText());
        return Finish();
    }
    // As the hook is installed. When publishing failed, the programs read the file themselves, as
    // they do without a host.
    if (!ok) port_.SayError(error);
    Use(pending_, publishingNone_);
    if (stopWaiting_) return BeginStop(stopBoxes_);
    BeginHook();
}

// The twin's hook goes in first and this program's last, so that this program's hook is ahead of
// the twin's in the chain: the SetWindowsHookEx remarks promise that both are then called for a
// program of this program's bitness, where the other order leaves it unpromised.
void HostModel::TwinStarted(bool ok, const std::string& line) {
    if (step_ != Step::StartingTwin) return;
    step_ = Step::None;
    twinStarting_ = false;
    twinRunning_ = ok;
    twinNote_ = ok ? std::string() : line;
    if (!line.empty()) port_.Say(line);
    if (stopWaiting_) return BeginStop(stopBoxes_);
    step_ = Step::Installing;
    port_.InstallHook();
}

void HostModel::HookInstalled(bool ok, const std::string& error) {
    if (step_ != Step::Installing) return;
    step_ = Step::None;
    if (!ok) {
        if (job_ == Job::Start) {
            Error("keybind did not start.", error);
            status_ = 1;
            return BeginStop(true);
        }
        Error(job_ == Job::Resume    ? "keybind could not resume."
              : job_ == Job::Restart ? "keybind could not restart the bindings."
                                     : "keybind could not install its keyboard hook.",
              error);
        // The twin started for nothing: it goes too, and nothing is remapped.
        Begin(Job::Undo);
        return BeginRemove();
    }
    hookInstalled_ = true;
    chainNote_.clear();
    port_.Say("hook installed; the module reads its bindings from " + bindingPath_ + front_.installedHint);
    if (stopWaiting_) return BeginStop(stopBoxes_);
    state_ = InUseState();
    ShowState();
    SetInstallBalloon();
    port_.RefreshCheckWindow(CheckWindowText());
    Finish();
}

void HostModel::TwinStopped(bool ok, const std::string& line) {
    if (step_ != Step::StoppingTwin) return;
    step_ = Step::None;
    twinRunning_ = false;
    twinStarting_ = false;
    if (!ok) {
        if (job_ == Job::Stop) clean_ = false;
        Error("keybind's host for 64-bit programs did not stop cleanly.", line);
    }
    if (!hookInstalled_) return Removed(true, std::string());
    step_ = Step::Removing;
    port_.RemoveHook();
}

void HostModel::HookRemoved(bool ok, const std::string& error) {
    if (step_ != Step::Removing) return;
    step_ = Step::None;
    if (ok) {
        hookInstalled_ = false;
        port_.Say("hook removed");
        // The programs let the module go, so that the next install reaches them afresh.
        port_.NudgePrograms();
    }
    Removed(ok, error);
}

// The twin is stopped and this program's hook removed (ok) or not: what the job goes on to.
void HostModel::Removed(bool ok, const std::string& error) {
    if (job_ == Job::Stop) {
        if (!ok) {
            clean_ = false;
            Error("keybind stopped without removing its keyboard hook.", error);
        }
        return Ended();
    }
    if (!ok) {
        Error(job_ == Job::Pause ? "keybind could not pause." : "keybind could not restart the bindings.", error);
        return Finish();
    }
    if (state_ != HostState::FeedsBack || job_ != Job::Undo) state_ = HostState::Paused;
    ShowState();
    if (stopWaiting_) return BeginStop(stopBoxes_);
    if (job_ == Job::Restart) return BeginInstall();
    if (job_ == Job::Pause) port_.Say("paused");
    Finish();
}

void HostModel::BoxClosed() {
    if (boxesOpen_ > 0) --boxesOpen_;
    RunDeferred();
}

void HostModel::ActionFailed(HostAction action, const std::string& error) {
    if (stopped()) return;
    switch (action) {
    case HostAction::EditFile:
        return Error("keybind could not open the binding file.", error);
    case HostAction::OpenFolder:
        return Error("keybind could not open its folder.", error);
    case HostAction::Help:
        return Error("keybind could not open its help.", error);
    case HostAction::CheckWindow:
        return Error("keybind could not check the bindings.", error);
    case HostAction::StartWithWindows:
        return Error("keybind could not change Start with Windows.", error);
    }
}

void HostModel::StartWithWindowsSet(bool on, bool ok, const std::string& error) {
    if (!ok) return ActionFailed(HostAction::StartWithWindows, error);
    startsWithWindows_ = on;
    port_.Say(on ? "starts with Windows" : "does not start with Windows");
}

// ---- the jobs

void HostModel::Begin(Job job) {
    job_ = job;
    step_ = Step::None;
}

// Reads the file for an install (the start, Resume, Restart bindings); the watch goes on from the
// file as it is before it is read, so that a save made meanwhile is taken afterwards.
void HostModel::BeginInstall() {
    step_ = Step::Reading;
    port_.RebaseWatch();
    port_.ReadFile();
}

// The hooks of an install: the twin's first, then this program's.
void HostModel::BeginHook() {
    step_ = Step::StartingTwin;
    twinStarting_ = true;
    port_.StartTwin();
}

// Stops the twin, then removes this program's hook.
void HostModel::BeginRemove() {
    step_ = Step::StoppingTwin;
    port_.StopTwin();
}

void HostModel::BeginStop(bool boxes) {
    stopWaiting_ = false;
    if (!boxes) boxes_ = false;
    Begin(Job::Stop);
    // A twin that is still starting is stopped too: the edge gives its start up.
    if (hookInstalled_ || twinRunning_ || twinStarting_)
        BeginRemove();
    else
        Ended();
}

// The job is done: what waited for it runs.
void HostModel::Finish() {
    job_ = Job::None;
    step_ = Step::None;
    RunDeferred();
}

void HostModel::RunDeferred() {
    const HostMoment moment = Moment();
    if (stopWaiting_ && (moment == HostMoment::Idle || moment == HostMoment::BoxOpen)) return BeginStop(stopBoxes_);
    if (saveWaiting_ && moment == HostMoment::Idle) {
        saveWaiting_ = false;
        FileSettled();
    }
}

void HostModel::Ended() {
    state_ = HostState::Stopped;
    job_ = Job::None;
    step_ = Step::None;
    if (!clean_) status_ = 1;
    port_.CloseCheckWindow();
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    port_.EndLoop(clean_, status_);
    port_.Say("stopped");
}

// ---- taking the file up

FileDecision DecideFile(const HostCheck& check, bool lastGood) {
    const bool broken = !check.Read() || check.Feedback() || check.CutOff() || check.Errors() > 0;
    if (!broken) return FileDecision::PublishFile;
    if (lastGood) return FileDecision::Keep;
    if (check.Feedback()) return FileDecision::Refuse;
    if (!check.Read() || check.CutOff()) return FileDecision::PublishNone;
    return FileDecision::PublishFile;
}

// A file read as the hook is to be installed.
void HostModel::TakeRead(const HostTake& take) {
    const HostCheck& check = take.check;
    for (const std::string& line : check.Lines()) port_.Print(line);
    if (!check.Read())
        port_.Say(UnreadText(check.path));
    else if (check.HasMistakes())
        port_.Say(CountText(check.Errors(), check.Warnings()) + " in " + check.path + " (" + front_.shower +
                  " shows them again)");
    const FileDecision decision = DecideFile(check, used_ && !inUseNone_);
    switch (decision) {
    case FileDecision::Refuse:
        notApplied_ = false;
        if (front_.refusalStops && job_ == Job::Start) {
            port_.SayError(RefusalText(bindingPath_, front_.remedy));
            status_ = 1;
            return Ended();
        }
        port_.Say(RefusalText(bindingPath_, front_.remedy));
        state_ = HostState::FeedsBack;
        ShowState();
        port_.ShowCheckWindow(CheckWindowText());
        return Finish();
    case FileDecision::Keep:
        notApplied_ = true;
        port_.Say(NotAppliedText(check, "the file as saved at " + inUse_.savedAt + " stays in use"));
        return BeginHook();
    case FileDecision::PublishNone:
    case FileDecision::PublishFile: {
        notApplied_ = false;
        // Nothing can be published: the programs read the file themselves, as without a host.
        if (!liveOff_.empty()) {
            Use(take, false);
            return BeginHook();
        }
        publishingNone_ = decision == FileDecision::PublishNone;
        pending_ = take;
        step_ = Step::Publishing;
        if (publishingNone_)
            port_.Publish(std::string(), false);
        else
            port_.Publish(take.bytes, check.Read());
        return;
    }
    }
}

// A file saved while the host runs: applied only when it replaces what is in use for the better.
void HostModel::TakeSaved(const HostTake& take) {
    const HostCheck& check = take.check;
    for (const std::string& line : check.Lines()) port_.Print(line);
    const bool lastGood = used_ && !inUseNone_;
    if (!liveOff_.empty()) {
        port_.Say("not applied: live reload is off, so the running programs keep their bindings; programs "
                  "that start from now on read " + check.path + " as it is");
        port_.RefreshCheckWindow(CheckWindowText());
        return Finish();
    }
    if (DecideFile(check, lastGood) == FileDecision::PublishFile) {
        pending_ = take;
        step_ = Step::Publishing;
        port_.Publish(take.bytes, true);
        return;
    }
    notApplied_ = true;
    port_.Say(NotAppliedText(check));
    port_.RefreshCheckWindow(CheckWindowText());
    ShowState();
    ShowBalloon({"keybind: the saved kbkey.xml was not applied",
                 Why(check) + "; the bindings in use stay as they were. Click here to see why.",
                 TrayBalloonKind::Warning});
    Finish();
}

void HostModel::Use(const HostTake& take, bool none) {
    used_ = true;
    inUse_ = take;
    inUseNone_ = none;
}

HostState HostModel::InUseState() const {
    if (inUseNone_) return inUse_.check.CutOff() ? HostState::CutOff : HostState::Unread;
    if (!inUse_.check.Read()) return HostState::Unread;
    if (CountBindingsInUse(inUse_.check.check).bindings == 0) return HostState::NoBindings;
    return HostState::Remapping;
}

// ---- what is shown

void HostModel::ShowState(bool afresh) { port_.ShowState(View(), afresh); }

void HostModel::Error(const std::string& context, const std::string& error) {
    if (!boxes_) return port_.SayError(error);
    ++boxesOpen_;
    port_.ShowError(context, error);
}

void HostModel::ShowBalloon(const TrayBalloon& balloon) {
    if (!balloon.title.empty()) port_.ShowBalloon(balloon);
}

// The balloon after an install: what keeps the file from being used as it is, and why 64-bit
// programs are not remapped. Clicking it opens the check window. The path is left to the check
// window, so that the counts always fit.
void HostModel::SetInstallBalloon() {
    TrayBalloon balloon = {"", "", TrayBalloonKind::Warning};
    const HostCheck& disk = onDisk_.check;
    if (notApplied_) {
        balloon.title = "keybind: kbkey.xml was not applied";
        balloon.text = Why(disk) + "; the file as saved at " + inUse_.savedAt + " stays in use. Click here to see why.";
    } else if (state_ == HostState::Unread) {
        balloon.title = "keybind binds no keys";
        balloon.text = "The module cannot read kbkey.xml. Click here to see why.";
    } else if (state_ == HostState::CutOff) {
        balloon.title = "keybind binds no keys";
        balloon.text = "kbkey.xml looks cut off before its end, so none of it is used. Click here to see why.";
    } else if (inUse_.check.HasMistakes()) {
        balloon.title = "keybind: kbkey.xml has mistakes";
        balloon.text = CountText(inUse_.check.Errors(), inUse_.check.Warnings()) +
                       "; the rest of the file is in use. Click here to see them.";
    }
    if (!twinNote_.empty()) {
        if (balloon.title.empty()) {
            balloon.title = "keybind";
            balloon.kind = TrayBalloonKind::Info;
        }
        balloon.text += (balloon.text.empty() ? "" : "\n") + twinNote_;
    }
    ShowBalloon(balloon);
}

HostView HostModel::View() const {
    switch (state_) {
    case HostState::Remapping: {
        if (notApplied_)
            return {HostIcon::Remapping,
                    FitText(std::string(TipPrefix) + "remapping; the saved kbkey.xml was not applied (" +
                                MistakesText(onDisk_.check) + ")",
                            TrayTipRoom + 1)};
        return {HostIcon::Remapping, RemappingTip(bindingPath_, appliedAt_)};
    }
    case HostState::FeedsBack:
        return {HostIcon::NotRemapping,
                std::string(TipPrefix) + "not remapping: a binding in kbkey.xml feeds back into itself"};
    case HostState::Unread: {
        const std::string head = std::string(TipPrefix) + "not remapping: cannot read ";
        return {HostIcon::NotRemapping, head + FitPathEnd(bindingPath_, TrayTipRoom - head.size())};
    }
    case HostState::CutOff:
        return {HostIcon::NotRemapping, std::string(TipPrefix) + "not remapping: kbkey.xml looks cut off before its end"};
    case HostState::NoBindings:
        return {HostIcon::NotRemapping, std::string(TipPrefix) + "not remapping: kbkey.xml binds no keys"};
    case HostState::Stopped:
        return {HostIcon::Paused, std::string(TipPrefix) + "stopped"};
    case HostState::Starting:
    case HostState::Paused:
        break;
    }
    return {HostIcon::Paused, std::string(TipPrefix) + "paused"};
}

std::vector<TrayMenuItem> HostModel::Menu(bool startsWithWindows) const {
    return {
        {TrayEditFile, "&Edit kbkey.xml", false},
        {TrayOpenFolder, "Open &folder", false},
        {TrayCheck, "&Check bindings...", false},
        {0, "", false},
        hookInstalled_ ? TrayMenuItem{TrayPause, "&Pause", false} : TrayMenuItem{TrayResume, "&Resume", false},
        {TrayRestart, "Re&start bindings", false},
        {0, "", false},
        {TrayStartWithWindows, "Start with &Windows", startsWithWindows},
        {TrayHelp, "&Help", false},
        {0, "", false},
        {TrayExit, "E&xit", false},
    };
}

TrayCheckText HostModel::CheckWindowText() const {
    const HostCheck& disk = onDisk_.check;
    const bool same = used_ && inUse_.bytes == onDisk_.bytes && inUse_.check.Read() == disk.Read();
    std::string status;
    const std::string onDisk =
        "on disk: " + (disk.HasMistakes() || !disk.Read() ? MistakesText(disk) : std::string("no mistakes"));
    if (state_ == HostState::Paused) {
        status = "Paused: no bindings are in use; " + onDisk + ".";
    } else if (state_ == HostState::FeedsBack) {
        status = "The hook is not installed, so no bindings are in use; " + onDisk + ".";
    } else if (!same && used_) {
        status = "In use: " +
                 (inUseNone_ ? std::string("no bindings")
                             : "the file as saved at " + inUse_.savedAt + ", " + BindingsText(inUse_.check)) +
                 "; " + onDisk + (DecideFile(disk, !inUseNone_) == FileDecision::PublishFile ? "" : ", not applied") + ".";
    } else if (!disk.Read()) {
        status = "The module binds no keys: it cannot read the file.";
    } else if (disk.CutOff() && inUseNone_) {
        status = "The file looks cut off before its end: none of it is in use.";
    } else {
        status = Capitalised(disk.HasMistakes() ? CountText(disk.Errors(), disk.Warnings()) : "no mistakes") + "; " +
                 InUseText(disk) + ".";
    }
    TrayCheckText text;
    text.summary = disk.path + "\r\n" + status;
    text.notes = Joined(Notes(), "\r\n\r\n");
    // The findings, then the modes and bindings, a blank line between the two.
    text.list = Joined(disk.RelativeLines(), "\r\n");
    const std::string bindings = Joined(disk.Bindings(), "\r\n");
    if (!text.list.empty() && !bindings.empty()) text.list += "\r\n\r\n";
    text.list += bindings;
    return text;
}

std::vector<std::string> HostModel::Notes() const {
    std::vector<std::string> notes;
    if (state_ == HostState::FeedsBack)
        notes.push_back(
            "The hook is not installed: a binding feeds back into its own trigger, and the module would repeat its "
            "keys without end. Fix the file and save it, or choose Restart bindings in keybind's menu.");
    if (state_ == HostState::Paused) notes.push_back("keybind is paused: choose Resume in its menu to remap again.");
    if (hookInstalled_ && !twinNote_.empty()) notes.push_back(twinNote_);
    if (hookInstalled_ && !chainNote_.empty()) notes.push_back(Capitalised(chainNote_) + ".");
    if (!liveOff_.empty()) notes.push_back(Capitalised(liveOff_) + ".");
    return notes;
}

std::string RemappingTip(const std::string& bindingPath, const std::string& appliedAt) {
    const std::string head =
        std::string(TipPrefix) + "remapping" + (appliedAt.empty() ? std::string() : ", applied at " + appliedAt) + " (";
    return head + FitPathEnd(bindingPath, TrayTipRoom - head.size() - 1) + ")";
}

std::string NotReachedText(const std::string& bitness, int calls, const std::string& reinstall) {
    return bitness + " programs are not being reached: " + std::to_string(calls) +
           (calls == 1 ? " key press" : " key presses") +
           " in them came to keybind's hook in this host instead, which Windows does when a hook of the other "
           "bitness is ahead of keybind's in the chain; " + reinstall + " to put keybind's ahead again";
}
