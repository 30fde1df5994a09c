// The core of both hosts, with no Windows in it: kbhost in a console and kbhostw in the
// notification area tell the same story (take the binding file, check it, publish it or keep the
// one in use, install the hook, report, stop) through this one model. State + event -> next state
// + calls on a port. The port is write-only: every call is one thing the edge does, texts come
// made, and whatever the model needs to know of the outcome comes back later as an event
// (FileRead, HookInstalled, ...). So the model never waits, and an edge may carry out a call at
// once, on another thread or after a message box, as long as it reports in the order of the calls.
//
// One gate (GateFor) decides for every event whether it runs now, waits until the model is free,
// or is dropped: while a job (a start, a save, a pause...) is under way, while a message box is
// open, and while a stop is under way.
#pragma once

#include "tools/kbhost/host_check.h"

#include <string>
#include <vector>

// The menu's commands, by the ids that the tray window takes them as (tray_commands.h); another
// program may post them too.
enum TrayCommand {
    TrayEditFile = 101,          // Edit kbkey.xml: opens it in the user's editor
    TrayCheck = 102,             // Check bindings...
    TrayPause = 103,             // Pause
    TrayResume = 104,            // Resume
    TrayRestart = 105,           // Restart bindings
    TrayStartWithWindows = 106,  // Start with Windows
    TrayExit = 107,              // Exit
    TrayShowMenu = 108,          // the icon's menu, as a click on the icon (a second launch posts it)
    TrayOpenFolder = 109,        // Open folder
    TrayHelp = 110,              // Help: README.txt
};

// One item of the icon's menu: a command with its text ("&" underlines the letter after it) and
// its check mark, or a separator (id 0).
struct TrayMenuItem {
    int id;
    std::string text;
    bool checked;
};

// What the check window shows: the file's path and what is in use at the top, what the host has
// to say (one paragraph a note), and the findings and the bindings.
struct TrayCheckText {
    std::string summary;
    std::string notes;
    std::string list;
};

enum class TrayBalloonKind { Info, Warning };

// A balloon over the icon; one with no title takes any balloon shown before away.
struct TrayBalloon {
    std::string title;
    std::string text;
    TrayBalloonKind kind;
};

// The three pictures of the icon.
enum class HostIcon { Remapping, Paused, NotRemapping };

// What the host shows of its state: the icon and its tooltip.
struct HostView {
    HostIcon icon;
    std::string tip;
};

// A read of the binding file, as the port made it: the check, the bytes checked (what is
// published is what was checked), and the times, "HH:MM" in local time.
struct HostTake {
    HostCheck check;
    std::string bytes;
    std::string savedAt;  // the file's last write; empty when there is no file
    std::string takenAt;  // when it was read
};

// What the port opens for the user; a failure comes back as ActionFailed.
enum class HostAction { EditFile, OpenFolder, Help, CheckWindow, StartWithWindows };

// What the model asks of the world. No call returns anything; the comment says which event
// answers it.
class HostPort {
public:
    virtual ~HostPort() = default;

    // "PROGRAM: LINE" on standard output; a line as it is (a finding); "PROGRAM: error: LINE" on
    // standard error; an error the user must see (a message box where there are boxes, context
    // first: "keybind did not start."), answered by BoxClosed.
    virtual void Say(const std::string& line) = 0;
    virtual void Print(const std::string& line) = 0;
    virtual void SayError(const std::string& line) = 0;
    virtual void ShowError(const std::string& context, const std::string& error) = 0;

    // The watch of the binding file goes on from the file as it is now (before it is read, so that a
    // save made while it is read is seen afterwards).
    virtual void RebaseWatch() = 0;
    // The binding file read and checked: FileRead.
    virtual void ReadFile() = 0;
    // bytes published to every program as their bindings (read false: no file, which binds no
    // keys), and the modules told: Published.
    virtual void Publish(const std::string& bytes, bool read) = 0;

    // Keybind_SetHook: HookInstalled. Keybind_FreeHook, tried some times: HookRemoved. The
    // programs nudged to let the module go.
    virtual void InstallHook() = 0;
    virtual void RemoveHook() = 0;
    virtual void NudgePrograms() = 0;
    // kbhost64.exe for 64-bit programs where it is wanted: TwinStarted; stopped (or its start given
    // up): TwinStopped.
    virtual void StartTwin() = 0;
    virtual void StopTwin() = 0;

    // The icon and its tooltip (afresh: the notification area is new and holds no icon); a
    // balloon over it, shown once the icon is there; the menu at the mouse; the check window
    // opened (or brought to the front) on text, its text replaced while it is open, closed.
    virtual void ShowState(const HostView& view, bool afresh) = 0;
    virtual void ShowBalloon(const TrayBalloon& balloon) = 0;
    virtual void ShowMenu(const std::vector<TrayMenuItem>& items) = 0;
    virtual void ShowCheckWindow(const TrayCheckText& text) = 0;
    virtual void RefreshCheckWindow(const TrayCheckText& text) = 0;
    virtual void CloseCheckWindow() = 0;
    // The binding file in the editor, its folder, the readme; the Run value written or deleted
    // (StartWithWindowsSet).
    virtual void Open(HostAction action) = 0;
    virtual void SetStartWithWindows(bool on) = 0;

    // The end: the icon and the windows gone, the session's mutex let go of when the hook was
    // removed cleanly (clean), and the process to end with status.
    virtual void EndLoop(bool clean, int status) = 0;
};

// What differs between the two hosts, in words and in one rule.
struct HostFront {
    const char* shower;         // what shows the findings again
    const char* remedy;         // what to do once a file that feeds back is mended
    const char* installedHint;  // after "hook installed; ...": how to stop
    const char* reinstall;      // how to install the hooks again
    bool refusalStops;          // a file that feeds back at the start ends the host (status 1)
};
extern const HostFront ConsoleFront;
extern const HostFront TrayFront;

// What the model is doing, as the gate sees it.
// TwinStarting: a job waits for the twin to install its hook, which may take seconds.
enum class HostMoment { Idle, Busy, TwinStarting, BoxOpen, Stopping, Stopped };
// What the gate does with an event at a moment.
enum class Gate { Run, Defer, Drop };
// The kinds of event the gate tells apart. Notice: something the host only says (the twin ended,
// programs of its bitness are not reached).
enum class HostEventKind { Start, FileSettled, Command, Stop, SessionEnds, Notice, Taskbar };
Gate GateFor(HostEventKind kind, HostMoment moment);

// How a file that is read is taken up: published, published as no file (which binds no keys),
// kept out while the file in use stays, or refused (no hook is installed).
enum class FileDecision { PublishFile, PublishNone, Keep, Refuse };

// The rule by which a file read is taken up, at an install and at a save alike. A file that feeds
// back, that looks cut off, that cannot be read or that has errors never replaces a file in use
// that was read: that one stays. With none in use yet (the start), a file with errors is used with
// what loads of it, as the module would read it by itself; one that cannot be read or looks cut off
// is used as no file at all, which binds no keys; one that feeds back installs no hook.
// lastGood: a file that was read is in use.
FileDecision DecideFile(const HostCheck& check, bool lastGood);

// Whether the host is remapping, and why not.
enum class HostState { Starting, Remapping, Paused, FeedsBack, Unread, CutOff, NoBindings, Stopped };

class HostModel {
public:
    HostModel(HostPort& port, const HostFront& front, const std::string& bindingPath)
        : port_(port), front_(front), bindingPath_(bindingPath) {}

    // The events the edge turns its messages into.
    void Start();
    void FileSettled();  // the saved binding file has settled and is to be taken
    // A command of the menu, or one posted to the tray window; startsWithWindows: the Run value
    // names this program now (the check mark, and what Start with Windows turns).
    void Command(int id, bool startsWithWindows);
    void IconClicked(bool startsWithWindows);
    void BalloonClicked();
    void CheckAgain();  // the check window's "Check again"
    void TwinEnded(unsigned long status);
    void StopAsked();  // kbhost --stop, Ctrl+C
    void WaitFailed(const std::string& error);
    void WatchFailed(const std::string& error);
    void SessionEnds();  // no message boxes any more; the edge holds the end until stopped()
    void TaskbarCreated();
    void IconRefused(int seconds);  // the notification area has not taken the icon for so long
    // Windows called this program's hook, in this program, for calls key presses of programs of
    // its own bitness ("32-bit"): the hook inside them was skipped, as when a hook of the other
    // bitness is ahead of it in the chain.
    void ProgramsNotReached(const std::string& bitness, int calls);
    // The host cannot publish the bindings safely (another program holds their names): why, as one
    // line. The programs read the binding file themselves, and a save reaches only those that start
    // afterwards.
    void LiveReloadOff(const std::string& why);

    // The answers to the port's calls.
    void FileRead(const HostTake& take);
    void Published(bool ok, const std::string& error);
    void HookInstalled(bool ok, const std::string& error);
    void HookRemoved(bool ok, const std::string& error);
    void TwinStarted(bool ok, const std::string& line);
    void TwinStopped(bool ok, const std::string& line);
    void BoxClosed();
    void ActionFailed(HostAction action, const std::string& error);
    void StartWithWindowsSet(bool on, bool ok, const std::string& error);

    HostState state() const { return state_; }
    HostMoment Moment() const;
    bool stopped() const { return state_ == HostState::Stopped; }
    int status() const { return status_; }

    // What is shown now.
    HostView View() const;
    std::vector<TrayMenuItem> Menu(bool startsWithWindows) const;
    TrayCheckText CheckWindowText() const;

private:
    // A job: what the model is carrying out, one at a time; step: which answer it waits for.
    // Undo: the hooks of an install that failed half way are removed again.
    enum class Job { None, Start, Resume, Restart, Save, Pause, Stop, Check, Undo };
    enum class Step { None, Reading, Publishing, Installing, StartingTwin, StoppingTwin, Removing };

    bool Admit(HostEventKind kind);
    void Begin(Job job);
    void BeginInstall();
    void BeginHook();
    void BeginRemove();
    void BeginStop(bool boxes);
    void Removed(bool ok, const std::string& error);
    void Finish();
    void RunDeferred();
    void Ended();
    void ShowState(bool afresh = false);
    void Error(const std::string& context, const std::string& error);
    void SetInstallBalloon();
    void ShowBalloon(const TrayBalloon& balloon);
    void TakeRead(const HostTake& take);
    void TakeSaved(const HostTake& take);
    bool Applies(const HostTake& take) const;
    void Use(const HostTake& take, bool none);
    HostState InUseState() const;
    std::vector<std::string> Notes() const;

    HostPort& port_;
    const HostFront& front_;
    std::string bindingPath_;
    HostState state_ = HostState::Starting;
    Job job_ = Job::None;
    Step step_ = Step::None;
    bool hookInstalled_ = false;
    bool twinRunning_ = false;
    bool twinStarting_ = false;  // asked to start, not answered yet
    int boxesOpen_ = 0;
    bool boxes_ = true;         // false once the session ends: errors go to lines only
    bool saveWaiting_ = false;  // a saved file settled while the model was not free
    bool stopWaiting_ = false;  // a stop came while a job was under way
    bool stopBoxes_ = true;
    bool clean_ = true;         // the stop removed every hook cleanly
    int status_ = 0;
    bool used_ = false;         // a file has been published (inUse_ holds it)
    HostTake inUse_;            // what the programs use
    HostTake onDisk_;           // the file as last read
    HostTake pending_;          // read, waiting to be published
    bool publishingNone_ = false;  // pending_ is published as no file
    bool inUseNone_ = false;       // inUse_ was published as no file (it cannot be read, or is cut off)
    bool checkOpens_ = false;      // the check job opens the window (else it refreshes an open one)
    bool startsWithWindows_ = false;
    std::string appliedAt_;     // when a save last applied
    bool notApplied_ = false;   // the last file read was not applied
    std::string twinNote_;      // why 64-bit programs are not remapped; empty when they are
    std::string chainNote_;     // why programs of this host's bitness are not reached; empty when they are
    std::string liveOff_;       // why live reload is off; empty while it is on
};

// The bytes that the icon's tooltip may hold: the shell's field takes 128 with the NUL.
const size_t TrayTipRoom = 127;

// The tooltip while remapping: "keybind: remapping (PATH)", or "keybind: remapping, applied at
// HH:MM (PATH)" once a saved file has applied; the path shortened at its start to fit
// (FitPathEnd), so that the file's name always shows.
std::string RemappingTip(const std::string& bindingPath, const std::string& appliedAt);

// Why programs of a bitness ("32-bit") are not reached, after calls of their key presses came to the
// host's hook instead; reinstall says how to install the hooks again ("choose Restart bindings").
std::string NotReachedText(const std::string& bitness, int calls, const std::string& reinstall);
