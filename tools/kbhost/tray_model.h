// kbhostw's rules, with no Windows in them: its state, what each event leads to (the start, a menu
// command, the icon's notifications, a saved binding file, the twin's end, TaskbarCreated, the end
// of the session), and what it shows (the tooltip, the balloon, the menu with its check marks, the
// check window's texts, the lines it writes and its message boxes). The Win32 edge (tray_host.cpp)
// turns messages into these events and carries out what the model asks of it through a TrayPort,
// which the native tests replace with one that writes down every call. The shape of the key core:
// state + event -> next state + what to show.
#pragma once

#include "tools/kbhost/host_check.h"

#include <cstddef>
#include <string>
#include <vector>

// What kbhostw is doing: remapping (its hook installed), paused by the user, or refused (the
// binding file feeds back, so the hook was not installed).
enum class TrayState { Remapping, Paused, Refused };

// The menu's commands, by the ids that the tray window takes them as (tray_commands.h).
enum TrayCommand {
    TrayOpenFile = 101,          // the binding file's path: opens it in the user's editor
    TrayCheck = 102,             // Check bindings...
    TrayPause = 103,             // Pause
    TrayResume = 104,            // Resume
    TrayRestart = 105,           // Restart bindings
    TrayStartWithWindows = 106,  // Start with Windows
    TrayExit = 107,              // Exit
};

// One item of the icon's menu: a command with its text ("&" underlines the letter after it) and
// its check mark, or a separator (id 0).
struct TrayMenuItem {
    int id;
    std::string text;
    bool checked;
};

// What the check window shows: the line at the top (the counts, or why there are none), what the
// host has to say (one paragraph a note), and the list of the findings and the bindings.
struct TrayCheckText {
    std::string summary;
    std::string notes;
    std::string list;
};

// The kind of a balloon, as the notification area draws its icon.
enum class TrayBalloonKind { Info, Warning };

// A balloon over the icon: shown at once when the icon is there, else once it is.
struct TrayBalloon {
    std::string title;
    std::string text;
    TrayBalloonKind kind;
};

// What a take of the binding file came to (HostBindings::Take): the check, whether the rule of
// reload_rules.h let it be published, and why publishing failed, when it did.
struct TrayTake {
    HostCheck check;
    bool published;
    std::string error;
};

// The outcome of starting or stopping the twin (twin.h): whether all went well, and a line to say
// (empty when there is nothing to say).
struct TrayTwinReport {
    bool ok;
    std::string line;
};

// What the model asks of the world. Every call is one thing the edge does; texts come made.
class TrayPort {
public:
    virtual ~TrayPort() = default;

    // "kbhostw: LINE" on standard output; a line as it is (a finding); "kbhostw: error: LINE" on
    // standard error; an error also in a message box, context first ("keybind did not start.").
    virtual void Say(const std::string& line) = 0;
    virtual void Print(const std::string& line) = 0;
    virtual void SayError(const std::string& line) = 0;
    virtual void ErrorBox(const std::string& context, const std::string& error) = 0;

    // The binding file read, checked and published by the rule (atStart: at the start, or as the
    // hook is installed again); and the file checked only, as it is now.
    virtual TrayTake TakeBindings(bool atStart) = 0;
    virtual HostCheck CheckBindings() = 0;
    // The watch of the binding file goes on from the file as it is now.
    virtual void RebaseWatch() = 0;
    // The watch asked whether the saved file has settled and is to be taken now.
    virtual bool FileSettled() = 0;

    // Keybind_SetHook; Keybind_FreeHook, tried some times; the programs nudged to let the module go.
    virtual bool InstallHook(std::string& error) = 0;
    virtual bool RemoveHook(std::string& error) = 0;
    virtual void NudgePrograms() = 0;
    // kbhost64.exe for 64-bit programs, where it is wanted ({true, ""} where it is not); stopped.
    virtual TrayTwinReport StartTwin() = 0;
    virtual TrayTwinReport StopTwin() = 0;

    // The icon: added, its picture and tooltip changed, a balloon shown over it, removed; each true
    // when the notification area took it. The timer that tries to add it again each second.
    virtual bool AddIcon(bool remapping, const std::string& tip) = 0;
    virtual bool ChangeIcon(bool remapping, const std::string& tip) = 0;
    virtual bool ShowBalloon(const TrayBalloon& balloon) = 0;
    virtual bool RemoveIcon() = 0;
    virtual void StartIconTimer() = 0;
    virtual void StopIconTimer() = 0;
    // The menu at the mouse; the command chosen comes back as an event.
    virtual void ShowMenu(const std::vector<TrayMenuItem>& items) = 0;

    // The check window: opened (or brought to the front) showing text; its text replaced while it
    // is open; closed.
    virtual bool ShowCheckWindow(const TrayCheckText& text, std::string& error) = 0;
    virtual void RefreshCheckWindow(const TrayCheckText& text) = 0;
    virtual void CloseCheckWindow() = 0;

    // The binding file in the user's editor; the Run value that starts kbhostw with Windows.
    virtual bool OpenEditor(std::string& error) = 0;
    virtual bool StartsWithWindows() = 0;
    virtual bool SetStartWithWindows(bool on, std::string& error) = 0;

    // The end of the message loop: the tray window destroyed, and the session's mutex let go of
    // when the hook was removed cleanly (clean).
    virtual void EndLoop(bool clean) = 0;
};

// kbhostw's state and its rules. Events arrive in the order the edge takes them; one that comes
// while another is carried out (from the message loop of a message box it shows) is dropped, and
// the user may give it again, but a saved file waits until it is done.
class TrayModel {
public:
    TrayModel(TrayPort& port, const std::string& bindingPath) : port_(port), bindingPath_(bindingPath) {}

    // The start: the file taken and the hook installed (or refused), then the icon. After a failure
    // (a message box says it) the model has stopped.
    void Start();
    // A command of the menu, or one posted to the tray window.
    void Command(int id);
    // The icon was clicked (or its menu asked for from the keyboard): the menu.
    void IconClicked();
    // The balloon was clicked: the check window on the file as it is now.
    void BalloonClicked();
    // The check window's "Check again".
    void CheckAgain();
    // The binding file's folder changed, or the watch's wait ran out.
    void FileChanged();
    // kbhost64.exe, the twin, ended by itself with status.
    void TwinEnded(unsigned long status);
    // Explorer started again, with an empty notification area.
    void TaskbarCreated();
    // A second has passed since the icon could not be added.
    void IconTimer();
    // kbhost --stop set the stop event.
    void StopAsked();
    // Waiting for messages failed; error says why.
    void WaitFailed(const std::string& error);
    // The session ends: no message boxes any more, and the process may end once this returns.
    void SessionEnds();

    TrayState state() const { return state_; }
    bool stopped() const { return stopped_; }
    // The exit status once stopped: 0 after a clean removal of the hook, 1 after a failure.
    int status() const { return status_; }
    // What the icon shows now, and what its menu would hold.
    std::string Tip() const;
    std::vector<TrayMenuItem> Menu(bool startsWithWindows) const;
    // What the check window shows for check.
    TrayCheckText CheckWindowText(const HostCheck& check) const;

private:
    bool Install(std::string& error);
    bool InstallChecked(const HostCheck& check, std::string& error);
    bool Remove(std::string& error, std::string& twinError);
    bool RemoveHooks(const char* context);
    void TakeSavedFile();
    void Pause();
    void Resume();
    void Restart();
    void ToggleStartWithWindows();
    void ShowCheckWindow(const HostCheck& check);
    void Shutdown(bool boxes);
    void AddIcon();
    void ShowState();
    void SetBalloon(const HostCheck& check);
    void ShowBalloon();
    std::vector<std::string> Notes() const;

    TrayPort& port_;
    std::string bindingPath_;
    TrayState state_ = TrayState::Paused;
    std::string twinNote_;  // why 64-bit programs are not remapped; empty when they are
    TrayBalloon balloon_ = {"", "", TrayBalloonKind::Warning};  // the balloon to show; none when no title
    bool iconAdded_ = false;
    int iconTries_ = 0;
    bool busy_ = false;     // an event is being carried out (its message boxes take messages)
    bool stopped_ = false;  // Shutdown has run
    int status_ = 0;
};

// The bytes that the icon's tooltip may hold: the shell's field takes 128 with the NUL.
const size_t TrayTipRoom = 127;

// The tooltip in state. While remapping it names the binding file: "keybind: remapping (PATH)",
// the path shortened at its start to fit (FitPathEnd), so that the file's name always shows.
std::string TrayTip(TrayState state, const std::string& bindingPath);

// path cut at its start to at most room bytes, at a character's boundary (double-byte characters
// of the ANSI code page stay whole); "..." begins a path that was cut, so that its end, which
// names the file, stays.
std::string FitPathEnd(const std::string& path, size_t room);

// text cut to at most limit - 1 bytes, at a character's boundary, so that it fits in a field of
// limit bytes with its NUL; "..." ends a text that was cut.
std::string FitText(const std::string& text, size_t limit);

// A line as kbhost prints it ("cannot find ...") as a sentence for a box: a capital first letter,
// unless it begins with the name of one of keybind's programs (kbhost, kbhostw), and a full stop.
std::string TraySentence(const std::string& line);
