// kbhostw's rules (tray_model.h).
#include "tools/kbhost/tray_model.h"

#include "platform/win32.h"
#include "tools/check/letter_case.h"

namespace {

const char TipPrefix[] = "keybind: ";
const char Ellipsis[] = "...";
const size_t EllipsisLength = sizeof Ellipsis - 1;

// While the notification area refuses the icon (early in a logon, before the taskbar is there),
// adding it is tried again once a second, up to this many times in all; TaskbarCreated, when it
// comes, adds it at once.
const int IconAttempts = 60;

const char TrayProgram[] = "kbhostw";

// Where the character after the one at p begins (double-byte characters on the ANSI code page).
const char* NextChar(const char* p) { return *p == '\0' ? p : CharNextA(p); }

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

std::string Joined(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return text;
}

}  // namespace

void TrayModel::Start() {
    std::string error;
    // Busy until the hook is installed, or the failure to install it has been shown and the model
    // has stopped.
    busy_ = true;
    if (!Install(error)) {
        port_.ErrorBox("keybind did not start.", error);
        Shutdown(true);
        status_ = 1;
        return;
    }
    busy_ = false;
    AddIcon();
}

void TrayModel::Command(int id) {
    // A command that comes while another one is carried out (through the message loop of a message
    // box it shows) is dropped: the user may choose it again.
    if (busy_ || stopped_) return;
    busy_ = true;
    switch (id) {
    case TrayOpenFile: {
        std::string error;
        if (!port_.OpenEditor(error)) port_.ErrorBox("keybind could not open the binding file.", error);
        break;
    }
    case TrayCheck:
        ShowCheckWindow(port_.CheckBindings());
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
        port_.Say("exit");
        Shutdown(true);
        break;
    }
    busy_ = false;
}

void TrayModel::IconClicked() {
    if (busy_ || stopped_) return;
    port_.ShowMenu(Menu(port_.StartsWithWindows()));
}

void TrayModel::BalloonClicked() {
    if (busy_ || stopped_) return;
    ShowCheckWindow(port_.CheckBindings());
}

void TrayModel::CheckAgain() {
    if (stopped_) return;
    port_.RefreshCheckWindow(CheckWindowText(port_.CheckBindings()));
}

void TrayModel::FileChanged() {
    // Asked of the watch only when the file can be taken: one that settles while a command is
    // carried out is taken afterwards.
    if (busy_ || stopped_ || !port_.FileSettled()) return;
    TakeSavedFile();
}

void TrayModel::TwinEnded(unsigned long status) {
    if (stopped_) return;
    twinNote_ = "64-bit programs are no longer remapped: kbhost64.exe ended with exit status " + std::to_string(status);
    port_.Say(twinNote_);
    balloon_ = {"keybind", twinNote_ + ". Choose Restart bindings to start it again.", TrayBalloonKind::Warning};
    ShowBalloon();
}

void TrayModel::TaskbarCreated() {
    if (stopped_) return;
    port_.RemoveIcon();
    iconAdded_ = false;
    iconTries_ = 0;
    AddIcon();
}

void TrayModel::IconTimer() {
    if (!stopped_ && !iconAdded_) AddIcon();
}

void TrayModel::StopAsked() {
    if (stopped_) return;
    port_.Say("asked to stop");
    Shutdown(true);
}

void TrayModel::WaitFailed(const std::string& error) {
    if (stopped_) return;
    port_.ErrorBox("keybind stops.", "waiting for messages failed: " + error);
    Shutdown(true);
}

void TrayModel::SessionEnds() { Shutdown(false); }

std::string TrayModel::Tip() const { return TrayTip(state_, bindingPath_); }

std::vector<TrayMenuItem> TrayModel::Menu(bool startsWithWindows) const {
    return {
        {TrayOpenFile, MenuText(bindingPath_), false},
        {TrayCheck, "&Check bindings...", false},
        {0, "", false},
        state_ == TrayState::Remapping ? TrayMenuItem{TrayPause, "&Pause", false}
                                       : TrayMenuItem{TrayResume, "&Resume", false},
        {TrayRestart, "Re&start bindings", false},
        {0, "", false},
        {TrayStartWithWindows, "Start with &Windows", startsWithWindows},
        {0, "", false},
        {TrayExit, "E&xit", false},
    };
}

TrayCheckText TrayModel::CheckWindowText(const HostCheck& check) const {
    TrayCheckText text;
    if (!check.Read()) {
        text.summary = TraySentence(UnreadText(check.path));
    } else {
        const std::string mistakes =
            check.HasMistakes() ? CountText(check.Errors(), check.Warnings()) : std::string("No mistakes");
        text.summary = mistakes + " in " + check.path + "; " + InUseText(check) + ".";
    }
    text.notes = Joined(Notes(), "\r\n\r\n");
    // The findings, then the modes and bindings, a blank line between the two.
    text.list = Joined(check.Lines(), "\r\n");
    const std::string bindings = Joined(check.Bindings(), "\r\n");
    if (!text.list.empty() && !bindings.empty()) text.list += "\r\n\r\n";
    text.list += bindings;
    return text;
}

// Takes the file as the hook is installed: reports what its check found, and installs the hook
// (or refuses a file that feeds back). False, with error, when the hook cannot be installed.
bool TrayModel::Install(std::string& error) {
    const TrayTake take = port_.TakeBindings(true);
    for (const std::string& line : ReportLines(TrayProgram, take.check, "\"Check bindings...\"")) port_.Print(line);
    // The programs then read the file themselves, as they do without a host.
    if (!take.error.empty()) port_.SayError(take.error);
    port_.RebaseWatch();
    return InstallChecked(take.check, error);
}

bool TrayModel::InstallChecked(const HostCheck& check, std::string& error) {
    if (check.Feedback()) {
        state_ = TrayState::Refused;
        port_.Say(RefusalText(bindingPath_, "save it (or choose \"Restart bindings\")"));
        ShowState();
        ShowCheckWindow(check);
        return true;
    }
    if (!port_.InstallHook(error)) return false;
    port_.Say("hook installed; the module reads its bindings from " + bindingPath_);
    twinNote_.clear();
    const TrayTwinReport started = port_.StartTwin();
    if (!started.ok) twinNote_ = started.line;
    if (!started.line.empty()) port_.Say(started.line);
    state_ = TrayState::Remapping;
    ShowState();
    SetBalloon(check);
    port_.RefreshCheckWindow(CheckWindowText(check));
    return true;
}

// Stops the twin and removes this program's hook. False, with error, when the hook stays;
// twinError says what went wrong when the twin did not stop cleanly (it has been ended then).
bool TrayModel::Remove(std::string& error, std::string& twinError) {
    const TrayTwinReport stopped = port_.StopTwin();
    if (!stopped.ok) {
        twinError = stopped.line;
        port_.SayError(twinError);
    }
    if (!port_.RemoveHook(error)) return false;
    port_.Say("hook removed");
    // The programs let the module go, so that the next install reaches them afresh.
    port_.NudgePrograms();
    return true;
}

// Remove for Pause and Restart bindings: the failures go to message boxes, context saying what
// could not be done. True when this program's hook is gone; the state is then paused.
bool TrayModel::RemoveHooks(const char* context) {
    std::string error;
    std::string twinError;
    const bool removed = Remove(error, twinError);
    if (!twinError.empty()) port_.ErrorBox("keybind's host for 64-bit programs did not stop cleanly.", twinError);
    if (!removed) {
        port_.ErrorBox(context, error);
        return false;
    }
    state_ = TrayState::Paused;
    ShowState();
    return true;
}

// The binding file was saved and has settled: checks it and publishes it, or says why not.
void TrayModel::TakeSavedFile() {
    const TrayTake take = port_.TakeBindings(false);
    const HostCheck& check = take.check;
    if (!take.error.empty()) {
        port_.ErrorBox("keybind could not apply the saved binding file.", take.error);
        return;
    }
    port_.RefreshCheckWindow(CheckWindowText(check));
    if (!take.published) {
        port_.Say(NotAppliedText(check));
        const std::string why = check.Feedback() ? std::string("A binding feeds back into its own trigger")
                                : !check.Read()  ? std::string("The module cannot read the file")
                                                 : CountText(check.Errors(), check.Warnings());
        balloon_ = {"keybind: the saved kbkey.xml was not applied",
                    why + "; the bindings in use stay as they were. Click here to see why.", TrayBalloonKind::Warning};
        ShowBalloon();
        return;
    }
    port_.Say(AppliedText(check));
    // A file that fed back installed no hook: mended, it does now.
    if (state_ == TrayState::Refused) {
        std::string error;
        busy_ = true;
        if (!InstallChecked(check, error)) port_.ErrorBox("keybind could not install its keyboard hook.", error);
        busy_ = false;
        return;
    }
    ShowState();
    if (check.HasMistakes()) SetBalloon(check);
}

void TrayModel::Pause() {
    if (state_ == TrayState::Remapping && RemoveHooks("keybind could not pause.")) port_.Say("paused");
}

void TrayModel::Resume() {
    if (state_ == TrayState::Remapping) return;
    std::string error;
    if (!Install(error)) port_.ErrorBox("keybind could not resume.", error);
}

void TrayModel::Restart() {
    const char context[] = "keybind could not restart the bindings.";
    if (state_ == TrayState::Remapping && !RemoveHooks(context)) return;
    std::string error;
    if (!Install(error)) port_.ErrorBox(context, error);
}

void TrayModel::ToggleStartWithWindows() {
    const bool on = !port_.StartsWithWindows();
    std::string error;
    if (!port_.SetStartWithWindows(on, error)) {
        port_.ErrorBox("keybind could not change Start with Windows.", error);
        return;
    }
    port_.Say(on ? "starts with Windows" : "does not start with Windows");
}

// Opens the check window on check; the menu and the balloon give it a fresh one.
void TrayModel::ShowCheckWindow(const HostCheck& check) {
    std::string error;
    if (!port_.ShowCheckWindow(CheckWindowText(check), error))
        port_.ErrorBox("keybind could not check the bindings.", error);
}

// Removes the hooks and the icon and ends the loop; boxes: show failures in message boxes.
void TrayModel::Shutdown(bool boxes) {
    if (stopped_) return;
    bool clean = true;
    if (state_ == TrayState::Remapping) {
        std::string error;
        std::string twinError;
        const bool removed = Remove(error, twinError);
        clean = removed && twinError.empty();
        if (boxes && !twinError.empty())
            port_.ErrorBox("keybind's host for 64-bit programs did not stop cleanly.", twinError);
        if (!removed && boxes)
            port_.ErrorBox("keybind stopped without removing its keyboard hook.", error);
        else if (!removed)
            port_.SayError(error);
    }
    state_ = TrayState::Paused;
    if (iconAdded_ && port_.RemoveIcon()) port_.Say("icon removed");
    iconAdded_ = false;
    port_.CloseCheckWindow();
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    port_.EndLoop(clean);
    port_.Say("stopped");
    status_ = clean ? 0 : 1;
    stopped_ = true;
}

void TrayModel::AddIcon() {
    ++iconTries_;
    if (port_.AddIcon(state_ == TrayState::Remapping, Tip())) {
        iconAdded_ = true;
        port_.StopIconTimer();
        port_.Say("icon added: \"" + Tip() + "\"");
        if (!balloon_.title.empty()) ShowBalloon();
        return;
    }
    if (iconTries_ == 1) {
        port_.StartIconTimer();
    } else if (iconTries_ >= IconAttempts) {
        port_.StopIconTimer();
        port_.ErrorBox("keybind runs without its icon.", "the notification area did not take keybind's icon within " +
                                                             std::to_string(IconAttempts) +
                                                             " seconds; stop it with \"kbhost --stop\"");
    }
}

void TrayModel::ShowState() {
    if (iconAdded_ && port_.ChangeIcon(state_ == TrayState::Remapping, Tip())) port_.Say("icon changed: \"" + Tip() + "\"");
}

// The balloon at an install: the counts when the check found mistakes, that the file is not read,
// and why 64-bit programs are not remapped. Clicking it opens the check window. The path is left
// to the check window, so that the counts always fit. Shown once the icon is there.
void TrayModel::SetBalloon(const HostCheck& check) {
    TrayBalloon balloon = {"", "", TrayBalloonKind::Warning};
    if (!check.Read()) {
        balloon.title = "keybind binds no keys";
        balloon.text = "The module cannot read kbkey.xml. Click here to see why.";
    } else if (check.HasMistakes()) {
        balloon.title = "keybind: kbkey.xml has mistakes";
        balloon.text =
            CountText(check.Errors(), check.Warnings()) + "; the rest of the file is in use. Click here to see them.";
    }
    if (!twinNote_.empty()) {
        if (balloon.title.empty()) {
            balloon.title = "keybind";
            balloon.kind = TrayBalloonKind::Info;
        }
        balloon.text += (balloon.text.empty() ? "" : "\n") + twinNote_;
    }
    balloon_ = balloon;
    if (iconAdded_) ShowBalloon();
}

// The balloon set, once: a balloon that the icon cannot show (it is not there) is dropped.
void TrayModel::ShowBalloon() {
    if (balloon_.title.empty()) return;
    if (iconAdded_ && port_.ShowBalloon(balloon_)) port_.Say("balloon: " + balloon_.title + ": " + OneLine(balloon_.text));
    balloon_.title.clear();
}

std::vector<std::string> TrayModel::Notes() const {
    std::vector<std::string> notes;
    if (state_ == TrayState::Refused)
        notes.push_back(
            "The hook is not installed: a binding feeds back into its own trigger, and the module would repeat its "
            "keys without end. Fix the file and save it, or choose Restart bindings in keybind's menu.");
    if (state_ == TrayState::Paused) notes.push_back("keybind is paused: choose Resume in its menu to remap again.");
    if (state_ == TrayState::Remapping && !twinNote_.empty()) notes.push_back(twinNote_);
    return notes;
}

std::string TrayTip(TrayState state, const std::string& bindingPath) {
    switch (state) {
    case TrayState::Remapping: {
        const std::string head = std::string(TipPrefix) + "remapping (";
        return head + FitPathEnd(bindingPath, TrayTipRoom - head.size() - 1) + ")";
    }
    case TrayState::Refused:
        return std::string(TipPrefix) + "not remapping: a binding in kbkey.xml feeds back into itself";
    case TrayState::Paused:
        break;
    }
    return std::string(TipPrefix) + "paused";
}

std::string FitPathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    const char* begin = path.c_str();
    const char* end = begin + path.size();
    const char* start = begin;
    while (*start != '\0' && static_cast<size_t>(end - start) + EllipsisLength > room) start = NextChar(start);
    return Ellipsis + std::string(start, end);
}

std::string FitText(const std::string& text, size_t limit) {
    if (text.size() < limit) return text;
    const size_t room = limit - 1 - EllipsisLength;
    const char* begin = text.c_str();
    const char* end = begin;
    for (const char* next = NextChar(end); next != end && static_cast<size_t>(next - begin) <= room;
         next = NextChar(end))
        end = next;
    return std::string(begin, end) + Ellipsis;
}

std::string TraySentence(const std::string& line) {
    std::string sentence = line;
    if (!sentence.empty() && sentence.compare(0, 2, "kb") != 0) sentence[0] = InCase(sentence[0], LetterCase::Upper);
    if (!sentence.empty() && sentence.back() != '.') sentence += '.';
    return sentence;
}
