// The core of both hosts, natively: the host model driven by events through a port that writes
// down every call it gets and answers them, as an edge does, once the event has been handled. One
// row a story (the binding file, what the world answers, the events) and the calls the model makes;
// a story runs for the console host, the tray host or both, the words that differ between the two
// standing in the expected lines as {shower}, {remedy} and {hint}. Then the gate as a table, and
// the texts of the tooltip, the menu and the check window, with the fitting of texts into the
// shell's fixed fields.
#include "tools/kbhost/host_model.h"

#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"
#include "tools/check/file_reading.h"
#include "tools/kbhost/tray_text.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Nothing opens this path: LogPort keeps the file's bytes in memory, and the path serves as the
// name that the model and the checker put into their texts. The expected lines spell it out again
// in full, so a change here has to be made in them as well.
const char Path[] = "C:\\keybind\\kbkey.xml";

// The binding files of the stories.
const char CtrlFRight[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n  </mode>\n"
    "</keybind>\n";
// Ctrl+F bound to another key than in CtrlFRight, so that a save really changes the bytes.
// LogPort::Publish has words of its own for the bytes of CtrlFRight alone, so this file is logged
// as "publish the file", and a story can tell the new bindings from those of the start.
const char CtrlFEnd[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">END</command>\n  </mode>\n"
    "</keybind>\n";
const char NoKey[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">NOKEY</command>\n  </mode>\n"
    "</keybind>\n";
const char FeedsBack[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-b\">RIGHT</command>\n"
    "    <command type=\"keyseq\" trigger=\"RIGHT\">RIGHT</command>\n  </mode>\n</keybind>\n";
// A save still being written: its root element is not closed yet.
const char CutOff[] = "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n";
// A misspelt start tag swallows the mode that follows it.
const char Comand[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <comand type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n  </mode>\n"
    "</keybind>\n";

// What the world answers the model in a story; every answer is the ordinary one unless set.
struct World {
    // The default makes the row World {} the ordinary story: a clean file with one binding in one
    // mode, which the expected lines in Starts describe.
    const char* file = CtrlFRight;       // the binding file as it is at the start; null: there is none
    // For this and the other texts of failures, null means that the call succeeds. LogPort turns
    // null into an empty string and reports success exactly when the string is empty, so an empty
    // text here would count as a success too.
    const char* installFails = nullptr;  // Keybind_SetHook's error
    // Negative turns the rule off. With 1 the first install succeeds and the second one fails,
    // which is how a story gets through its start and then fails at Resume; 0 would make the very
    // first install fail. LogPort counts the installs in installs_.
    int installFailsAfter = -1;          // Keybind_SetHook fails ("Keybind_SetHook failed") after so many
    const char* removeFails = nullptr;   // Keybind_FreeHook's error
    const char* twinNote = nullptr;      // why kbhost64.exe did not start
    const char* twinStopFails = nullptr;
    const char* publishFails = nullptr;
    const char* runValueFails = nullptr;
    const char* openFails = nullptr;  // the editor, the folder or the readme
    // This is only the starting value: LogPort::SetStartWithWindows changes it in the port's copy,
    // so that the next event sees what was written.
    bool startsWithWindows = false;
    bool holdTwinStart = false;  // the twin's start is answered only at "the twin has started"
    bool holdBoxes = false;      // a box stays open until "close the box"
};

// T and U are deduced separately, so that With(&World::file, nullptr) compiles: the member gives
// const char* for T and the argument gives the type of nullptr for U. With a single type parameter
// the two deductions would conflict.
template <class T, class U>
World With(T World::*answer, U value) {
    // The world starts from the defaults, so a row made with With differs from the ordinary world
    // in one answer. Worlds that need two, such as boxHeld, set the second one by hand.
    World world;
    world.*answer = value;
    return world;
}

// A port that writes down each call and answers from the world of the story, after the event.
class LogPort : public HostPort {
public:
    // A null file becomes an empty string here, because a std::string must not be built from a
    // null pointer; there_ keeps the difference between a missing file and an empty one.
    explicit LogPort(const World& world) : world_(world), file_(world.file ? world.file : ""), there_(world.file) {}

    // The calls in the order in which the model makes them. Tell compares the whole list with the
    // expected lines, so an additional call fails a story just as a missing one does.
    std::vector<std::string> log;
    // Answers are queued and not given at once, because the port is called from inside the model:
    // calling back from there would enter the model again in the middle of its own step. Answer
    // runs them after the event, first in, first out.
    std::deque<std::function<void(HostModel&)>> answers;
    std::deque<std::function<void(HostModel&)>> held;  // answered at a later event
    // The number becomes the last digit of both clock times in ReadFile: before any save the file
    // is from 10:40 and read at 11:00, after one save 10:41 and 11:01. The scheme holds for up to
    // nine saves in a story; a tenth would print 10:410.
    int saves = 0;

    // The file is saved as bytes (null: deleted) at 10:4N.
    void Save(const char* bytes) {
        // A deletion empties file_ as well, but it is there_ that makes the following read report
        // a missing file. A deletion also counts as a save, so the clock moves on.
        there_ = bytes != nullptr;
        file_ = bytes ? bytes : "";
        ++saves;
    }
    // Deliver asks this before each event, because the model is told the current setting together
    // with a click or a command and does not ask the port for it.
    bool startsWithWindows() const { return world_.startsWithWindows; }

    // Each way of speaking gets its own prefix, so a story also checks where a line goes: the same
    // words sent through Say and through SayError are different lines in the log.
    void Say(const std::string& line) override { log.push_back("say: " + line); }
    void Print(const std::string& line) override { log.push_back("print: " + line); }
    void SayError(const std::string& line) override { log.push_back("error: " + line); }
    // The box's closing is an answer like the others. With holdBoxes it goes to held, where Answer
    // does not look, so the model stays in the state of an open box until the story says "close
    // the box".
    void ShowError(const std::string& context, const std::string& error) override {
        log.push_back("box: " + context + " | " + error);
        (world_.holdBoxes ? held : answers).push_back([](HostModel& m) { m.BoxClosed(); });
    }
    // There is nothing to answer here, so the model goes on in the same step; the start therefore
    // logs this line and "read the file" one after the other.
    void RebaseWatch() override { log.push_back("watch from the file as it is"); }
    void ReadFile() override {
        log.push_back("read the file");
        // The result is built now and copied into the answer, so it shows the file as it was when
        // the model asked for it. A missing file gives empty bytes and an empty time of saving,
        // while the time of reading is filled in either way.
        HostTake take{Check(), there_ ? file_ : std::string(), there_ ? "10:4" + std::to_string(saves) : "",
                      "11:0" + std::to_string(saves)};
        answers.push_back([take](HostModel& m) { m.FileRead(take); });
    }
    // An error text that is empty means success, and the model gets both: the flag and the text.
    // The same pattern serves the hook, the twin and the Run value.
    void Publish(const std::string& bytes, bool read) override {
        // The flag is tested first, so "publish no file" is logged whatever the bytes are. After
        // that the whole content is compared with CtrlFRight, which means that a story notices
        // when the model publishes other bytes than those it read.
        log.push_back(!read ? "publish no file" : bytes == CtrlFRight ? "publish C-f RIGHT" : "publish the file");
        const std::string error = world_.publishFails ? world_.publishFails : "";
        answers.push_back([error](HostModel& m) { m.Published(error.empty(), error); });
    }
    // Both ways to fail end in the same answer: a set installFails fails each install, and
    // installFailsAfter replaces the text from a certain install on.
    void InstallHook() override {
        log.push_back("install the hook");
        std::string error = world_.installFails ? world_.installFails : "";
        // The count goes up after the comparison. With installFailsAfter at 1 the first call
        // compares 0 with 1 and succeeds, the second compares 1 with 1 and fails. When the rule is
        // off the first condition is false and installs_ is not touched.
        if (world_.installFailsAfter >= 0 && installs_++ >= world_.installFailsAfter) error = "Keybind_SetHook failed";
        answers.push_back([error](HostModel& m) { m.HookInstalled(error.empty(), error); });
    }
    // A failure shows in the stories by what does not follow: "say: hook removed" and "nudge the
    // programs" are expected after a removal that succeeded.
    void RemoveHook() override {
        log.push_back("remove the hook");
        const std::string error = world_.removeFails ? world_.removeFails : "";
        answers.push_back([error](HostModel& m) { m.HookRemoved(error.empty(), error); });
    }
    void NudgePrograms() override { log.push_back("nudge the programs"); }
    // With holdTwinStart the answer waits in held, and since the model installs its own hook after
    // the twin has answered, the log stops at "start the twin" until the story delivers "the twin
    // has started" or asks for a stop.
    void StartTwin() override {
        log.push_back("start the twin");
        const std::string note = world_.twinNote ? world_.twinNote : "";
        (world_.holdTwinStart ? held : answers).push_back([note](HostModel& m) { m.TwinStarted(note.empty(), note); });
    }
    // The text that World::twinStopFails holds is handed on as it is, and a stop story expects it
    // again in a box, after the title that the model gives it.
    void StopTwin() override {
        log.push_back("stop the twin");
        const std::string line = world_.twinStopFails ? world_.twinStopFails : "";
        answers.push_back([line](HostModel& m) { m.TwinStopped(line.empty(), line); });
    }
    // An icon that is neither Remapping nor Paused is logged as "not remapping". The word "afresh"
    // separates the icon shown again after the taskbar was created from an ordinary change of
    // state.
    void ShowState(const HostView& view, bool afresh) override {
        const char* icon = view.icon == HostIcon::Remapping ? "remapping"
                           : view.icon == HostIcon::Paused  ? "paused"
                                                            : "not remapping";
        log.push_back(std::string(afresh ? "icon afresh, " : "icon, ") + icon + ": \"" + view.tip + "\"");
    }
    // An empty title is the model's request to take the balloon away, so it is tested before the
    // kind and the text, which say nothing in that case.
    void ShowBalloon(const TrayBalloon& balloon) override {
        if (balloon.title.empty())
            log.push_back("balloon taken away");
        else
            log.push_back(std::string(balloon.kind == TrayBalloonKind::Info ? "info" : "warning") +
                          " balloon: " + balloon.title + ": " + balloon.text);
    }
    // The whole menu becomes one line, so a story checks the order of the items, the separators
    // and the check marks together.
    void ShowMenu(const std::vector<TrayMenuItem>& items) override {
        std::string line = "menu:";
        // An id of 0 stands for a separator and is written as "-". The same 0 is what Deliver uses
        // for a command name that it does not know, so no real command may have that id.
        for (const TrayMenuItem& item : items)
            line += " | " + (item.id == 0 ? std::string("-") : (item.checked ? "[x] " : "") + item.text);
        log.push_back(line);
    }
    // The window is remembered as open, which decides whether later calls to refresh or close it
    // are logged.
    void ShowCheckWindow(const TrayCheckText& text) override {
        open_ = true;
        log.push_back("check window: " + Shown(text));
    }
    // Without an open window the call leaves no line, so stories that did not open the window need
    // not expect one.
    void RefreshCheckWindow(const TrayCheckText& text) override {
        if (open_) log.push_back("check window again: " + Shown(text));
    }
    // As with a refresh, a close is logged when there is a window to close. The story that opens
    // the window and then exits expects the line after the hook's removal and before the loop
    // ends.
    void CloseCheckWindow() override {
        if (open_) log.push_back("close the check window");
        open_ = false;
    }
    // Just a failure is answered. A program that opened reports nothing back, so the model has
    // nothing to wait for, unlike after the calls for the hook or the twin.
    void Open(HostAction action) override {
        const char* what = action == HostAction::EditFile     ? "the file in the editor"
                           : action == HostAction::OpenFolder ? "the folder"
                                                              : "the readme";
        log.push_back(std::string("open ") + what);
        if (world_.openFails) {
            const std::string error = world_.openFails;
            answers.push_back([action, error](HostModel& m) { m.ActionFailed(action, error); });
        }
    }
    void SetStartWithWindows(bool on) override {
        log.push_back(std::string("write the Run value ") + (on ? "on" : "off"));
        const std::string error = world_.runValueFails ? world_.runValueFails : "";
        // The setting changes only when the write succeeds, and before the answer is run. The next
        // event then passes the new value: in the story that sends the command twice, the first
        // finds false and writes "on", the second finds true and writes "off".
        if (error.empty()) world_.startsWithWindows = on;
        answers.push_back([on, error](HostModel& m) { m.StartWithWindowsSet(on, error.empty(), error); });
    }
    // The log keeps the flag and the status apart, because they can differ: a hook that could not
    // be installed ends cleanly with status 1, while a hook that could not be removed ends with
    // "hook left" and status 1.
    void EndLoop(bool clean, int status) override {
        log.push_back(std::string(clean ? "end the loop, cleanly" : "end the loop, hook left") + ", status " +
                      std::to_string(status));
    }

private:
    // The bytes go through the real CheckBindingDocument, so the findings in the stories come from
    // the checker itself. The missing file alone is imitated, by a diagnostic without a line and
    // column.
    HostCheck Check() const {
        HostCheck check{Path, BindingCheck()};
        if (there_)
            check.check = CheckBindingDocument(file_.data(), file_.data() + file_.size());
        else
            check.check.diagnostics.push_back(FileDiagnostic("the file cannot be opened: No such file or directory"));
        return check;
    }
    // The window's summary (its two lines joined by " | ") and notes, and its list's first line.
    static std::string Shown(const TrayCheckText& text) {
        // The summary consists of the path and the state with a CR LF between them; the first such
        // break is replaced to keep the log to one line a call. Notes appear in square brackets
        // and are left out when empty.
        std::string summary = text.summary;
        const size_t split = summary.find("\r\n");
        if (split != std::string::npos) summary.replace(split, 2, " | ");
        // When the list has no line break, find gives npos and substr takes the whole list. The
        // complete text is compared in the CheckWindowText test, so here the first line is enough.
        const std::string first = text.list.substr(0, text.list.find('\r'));
        return summary + (text.notes.empty() ? "" : " [" + text.notes + "]") + " / " + first;
    }

    // A copy, since SetStartWithWindows writes to it. A story that runs for both hosts must find
    // its World unchanged in the second run.
    World world_;
    std::string file_;
    // Kept apart from file_, because an empty string cannot tell an empty file from a missing one.
    bool there_;
    bool open_ = false;
    int installs_ = 0;
};

// Answers what the port was asked, in order, until nothing more is asked: what an edge does once
// the event has been handled.
void Answer(HostModel& model, LogPort& port) {
    // An answer can lead the model to ask for more, and the loop goes on until the chain ends:
    // after "start" the file read leads to publishing, that to the twin's start, that to the
    // hook's install. An answer that the port put into held breaks the chain here and leaves the
    // model waiting.
    while (!port.answers.empty()) {
        // The function is copied and removed before it runs. Popping first would destroy a
        // function still referred to, and running it while still in front would leave it in the
        // queue that it adds to.
        const auto answer = port.answers.front();
        port.answers.pop_front();
        answer(model);
    }
}

// One event of a story, as the edge gives it to the model.
void Deliver(HostModel& model, LogPort& port, const std::string& event) {
    const std::string command = "command ";
    // Read once before the event, so the model sees the setting as it was when the user clicked,
    // even if the event goes on to change it.
    const bool starts = port.startsWithWindows();
    // Events are matched by their exact text. A "save" changes the file and tells the model with
    // FileSettled, whereas "the file gets ..." changes the file silently, so that the model first
    // meets the new bytes when a later resume or restart reads the file.
    if (event == "start") model.Start();
    else if (event == "click the icon") model.IconClicked(starts);
    else if (event == "click the balloon") model.BalloonClicked();
    else if (event == "check again") model.CheckAgain();
    else if (event == "taskbar created") model.TaskbarCreated();
    else if (event == "icon refused for a minute") model.IconRefused(60);
    else if (event == "kbhost --stop") model.StopAsked();
    else if (event == "waiting fails") model.WaitFailed("Invalid handle. (error 6)");
    else if (event == "the session ends") model.SessionEnds();
    else if (event == "twin ends") model.TwinEnded(3);
    else if (event == "keys come to the host") model.ProgramsNotReached("32-bit", 3);
    else if (event == "the names are taken") model.LiveReloadOff("live reload is off: the shared memory N was made by another program");
    else if (event == "save a clean file") { port.Save(CtrlFEnd); model.FileSettled(); }
    else if (event == "save C-f RIGHT") { port.Save(CtrlFRight); model.FileSettled(); }
    else if (event == "save a file with a mistake") { port.Save(NoKey); model.FileSettled(); }
    else if (event == "save a file that feeds back") { port.Save(FeedsBack); model.FileSettled(); }
    else if (event == "save a file cut off") { port.Save(CutOff); model.FileSettled(); }
    else if (event == "save a misspelt tag") { port.Save(Comand); model.FileSettled(); }
    else if (event == "delete the file") { port.Save(nullptr); model.FileSettled(); }
    else if (event == "the file gets a misspelt tag") port.Save(Comand);
    else if (event == "the file gets mended") port.Save(CtrlFEnd);
    else if (event == "the twin has started" || event == "close the box") {
        // An event that releases an answer needs one that was held back; front() on an empty deque
        // is undefined. The assertion leaves Deliver at once, so nothing is answered after it.
        ASSERT_FALSE(port.held.empty()) << event;
        const auto answer = port.held.front();
        // One event releases one held answer, the oldest. It is taken out before it runs, because
        // running it may make the port hold another one.
        port.held.pop_front();
        answer(model);
    } else if (event.compare(0, command.size(), command) == 0) {
        const std::string name = event.substr(command.size());
        // The names are short forms for the stories. One that is missing from this list comes out
        // as 0 and fails the assertion below, instead of reaching the model as a command that does
        // nothing.
        const int id = name == "edit" ? TrayEditFile : name == "folder" ? TrayOpenFolder : name == "help" ? TrayHelp
                     : name == "check" ? TrayCheck : name == "pause" ? TrayPause : name == "resume" ? TrayResume
                     : name == "restart" ? TrayRestart : name == "start-with-windows" ? TrayStartWithWindows
                     : name == "show-menu" ? TrayShowMenu : name == "exit" ? TrayExit : 0;
        ASSERT_NE(id, 0) << event;
        model.Command(id, starts);
    } else {
        // A misspelt event fails the test here. Without this branch it would be skipped quietly,
        // and a story whose expected lines say that nothing happens would pass without testing
        // anything.
        FAIL() << "no such event: " << event;
    }
    // Everything the event set off is answered before the next event comes. To have an event
    // arrive in the middle of a job, a story therefore needs a world that holds an answer back.
    Answer(model, port);
}

// Console and Tray are for stories whose lines differ by more than the words that Worded fills in,
// or that use what one host alone offers, such as its menu.
enum Fronts { Both, Console, Tray };

// One row of a table. The world and the events go in; the complete log and the exit status must
// come out. An empty pair of braces for the world is the ordinary one.
struct Story {
    const char* behaviour;
    Fronts fronts;
    World world;
    std::vector<std::string> events;
    std::vector<std::string> expected;  // the port's log, after the events
    int status;                         // the exit status, or -1 while the host still runs
};

// line with the words of front in place of {shower}, {remedy}, {hint} and {reinstall}.
std::string Worded(std::string line, const HostFront& front) {
    // The words are taken from the front under test and not written out here, so the stories stay
    // right when a host's wording changes.
    const std::pair<const char*, const char*> words[] = {
        {"{shower}", front.shower}, {"{remedy}", front.remedy}, {"{hint}", front.installedHint},
        {"{reinstall}", front.reinstall}};
    // Each search starts again at the beginning of the line until the placeholder is gone, so
    // several in one line are all replaced. The replacement must not contain its own placeholder,
    // or the loop would not end.
    for (const auto& word : words)
        for (size_t at = line.find(word.first); at != std::string::npos; at = line.find(word.first))
            line.replace(at, std::string(word.first).size(), word.second);
    return line;
}

// Each story gets a new port and a new model for each front that it is meant for, so no state
// passes from one row or host to the next. The expected lines are compared after the last event,
// as one list.
void Tell(const std::vector<Story>& stories) {
    for (const Story& story : stories) {
        for (const HostFront* front : {&ConsoleFront, &TrayFront}) {
            // Rows marked Both pass through for the two fronts; a row for one front skips the
            // other one.
            if ((story.fronts == Console && front != &ConsoleFront) || (story.fronts == Tray && front != &TrayFront))
                continue;
            const std::string name =
                std::string(story.behaviour) + (front == &ConsoleFront ? " (console)" : " (tray)");
            LogPort port(story.world);
            HostModel model(port, *front, Path);
            for (const std::string& event : story.events) Deliver(model, port, event);
            std::vector<std::string> expected;
            for (const std::string& line : story.expected) expected.push_back(Worded(line, *front));
            EXPECT_TRUE(SameLines(name, expected, port.log));
            // A host that still runs counts as -1, so a story fails both when the host stops
            // unexpectedly and when it should have stopped and did not.
            EXPECT_EQ(model.stopped() ? model.status() : -1, story.status) << name;
        }
    }
}

// Strings the parts together in order. Every part is a list, which is why a single line such as
// RemapTip stands in braces of its own where it is joined.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The start with C-f RIGHT: read, published, the hook and the twin, the icon.
const std::vector<std::string> Reads = {"watch from the file as it is", "read the file"};
// The twin's hook first, this program's last, so that this one is ahead in the chain.
const std::vector<std::string> Hooks = {
    "start the twin",
    "install the hook",
    "say: hook installed; the module reads its bindings from C:\\keybind\\kbkey.xml{hint}",
};
// The tooltip after an install from a file just read. It names no time; "applied at" comes with a
// save taken up while the host runs.
const std::string RemapTip = "icon, remapping: \"keybind: remapping (C:\\keybind\\kbkey.xml)\"";
// Built from the constants above it, which must stay above: objects at namespace scope in one file
// are initialised in the order of their definitions. It also fixes the order of a start: the
// bindings are published before the hook goes in, and the icon changes last.
const std::vector<std::string> Starts = Join({Reads, {"publish C-f RIGHT"}, Hooks, {RemapTip}});
// A removal that works. Stories in which one of the first two steps fails cannot use the whole
// list and write out their lines or take a part of it.
const std::vector<std::string> Removes = {"stop the twin", "remove the hook", "say: hook removed",
                                          "nudge the programs"};
// The icon while no hook is installed. A restart passes through this state too, between the
// removal and the new install.
const std::string PausedTip = "icon, paused: \"keybind: paused\"";
// The line "say: paused" belongs to the Pause command. A restart removes the hooks in the same way
// but does not say it, so those stories join Removes and PausedTip themselves.
const std::vector<std::string> Pauses = Join({Removes, {PausedTip, "say: paused"}});
// The end of a stop that left nothing behind. A stop that failed somewhere writes its own end
// line, with "hook left" or status 1.
const std::vector<std::string> Stops = {"end the loop, cleanly, status 0", "say: stopped"};
// The 3 and "32-bit" are what Deliver passes with "keys come to the host". The sentence ends
// without a full stop, because the line in the log has none, while the balloon and the check
// window add one.
const std::string NotReached =
    "32-bit programs are not being reached: 3 key presses in them came to keybind's hook in this host instead, which "
    "Windows does when a hook of the other bitness is ahead of keybind's in the chain; {reinstall} to put keybind's "
    "ahead again";
const std::string NoKeyFinding = "print: C:\\keybind\\kbkey.xml:3:42: error: no key named \"NOKEY\"";
// The count does not name the mistake, so the stories of the file that feeds back use this line
// too: that file also has one error and no warnings.
const std::string NoKeyCount =
    "say: 1 error and 0 warnings in C:\\keybind\\kbkey.xml ({shower} shows them again)";
// The position 1:1 is the start tag of the root that is still open. This error, and not the
// warning about the open mode, is what makes the hosts treat a file as cut off.
const std::string CutOffFinding =
    "print: C:\\keybind\\kbkey.xml:1:1: error: the file ends with \"keybind\" still open (no \"</keybind>\" closes "
    "it): the file looks cut off before its end, so keybind's hosts do not apply it";
const std::string CutOffMode =
    "print: C:\\keybind\\kbkey.xml:2:3: warning: the file ends with \"mode\" still open (no \"</mode>\" closes it): "
    "the module reads it all the same, but an editor or another XML reader would not";
// The findings of <comand: each end tag after it is ignored, and the mode it is in binds nothing.
std::vector<std::string> ComandFindings() {
    // Five findings in the order of their positions: two warnings here and an error for each end
    // tag below, which gives the "3 errors and 2 warnings" that the stories expect.
    std::vector<std::string> lines = {
        "print: C:\\keybind\\kbkey.xml:2:3: warning: this mode binds no keys",
        "print: C:\\keybind\\kbkey.xml:3:5: warning: the element \"comand\" inside \"mode\" is ignored: only "
        "\"command\" elements are read; did you mean \"command\"?"};
    // The position and name of each end tag that is ignored. The file does contain its closing
    // root tag, although it matches nothing, so it is judged as a file with errors and not as one
    // cut off.
    const std::pair<const char*, const char*> ends[] = {{"3:46", "command"}, {"4:3", "mode"}, {"5:1", "keybind"}};
    for (const auto& end : ends)
        lines.push_back(std::string("print: C:\\keybind\\kbkey.xml:") + end.first + ": error: the end tag \"</" +
                        end.second + ">\" does not match the open element \"comand\" (line 3): it is ignored, and "
                        "\"comand\" stays open, so what follows goes inside it");
    return lines;
}

// From the start to the exit status. Every row lists the complete log, so one that begins with
// Starts also repeats that the start went as usual before its own event.
TEST(HostModel, StartsAndStops) {
    const World noFile = With(&World::file, nullptr);
    const World mistakes = With(&World::file, NoKey);
    const World cutOff = With(&World::file, CutOff);
    const World noTwin =
        With(&World::twinNote, "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe");
    // No hook was installed, so the log has no removal: the twin is stopped again and the loop
    // ends cleanly, but with status 1.
    const World installFails =
        With(&World::installFails, "Keybind_SetHook could not install the keyboard hook: Access is denied. (error 5)");
    // The same failure is told in two ways: after the Exit command in a box, at the end of the
    // session as an error line, because a box would hold up the shutdown.
    const World removeFails = With(&World::removeFails, "the keyboard hook could not be removed");
    // The twin's failure does not keep this host from removing its own hook, but the loop still
    // ends as "hook left" with status 1.
    const World twinStopFails = With(&World::twinStopFails, "kbhost64.exe did not stop within 10 seconds; ended it");
    // At the start this is an error line and no more: the hook is installed all the same, since
    // the programs can read the file themselves.
    const World publishFails =
        With(&World::publishFails, "cannot publish the bindings to the programs: Access is denied. (error 5)");
    // The console host alone appears with this world here, because it ends with status 1. The tray
    // host keeps running and waits for a mended file, which the next test shows.
    const World feedsBack = With(&World::file, FeedsBack);
    Tell({
        {"clean-start-installs-and-exit-removes-everything", Both, {}, {"start", "command exit"},
         Join({Starts, {"say: exit"}, Removes, Stops}), 0},
        {"mistakes-at-the-start-apply-what-loads-and-say-so", Both, mistakes, {"start"},
         Join({Reads, {NoKeyFinding, NoKeyCount, "publish the file"}, Hooks,
               {RemapTip,
                "warning balloon: keybind: kbkey.xml has mistakes: 1 error and 0 warnings; the rest of the file is in "
                "use. Click here to see them."}}),
         -1},
        {"no-file-binds-no-keys-and-the-icon-says-not-remapping", Both, noFile, {"start"},
         Join({Reads,
               {"print: C:\\keybind\\kbkey.xml: error: the file cannot be opened: No such file or directory",
                "say: the module binds no keys: it cannot read C:\\keybind\\kbkey.xml", "publish no file"},
               Hooks,
               {"icon, not remapping: \"keybind: not remapping: cannot read C:\\keybind\\kbkey.xml\"",
                "warning balloon: keybind binds no keys: The module cannot read kbkey.xml. Click here to see why."}}),
         -1},
        {"file-cut-off-at-the-start-is-never-applied", Both, cutOff, {"start"},
         Join({Reads, {CutOffFinding, CutOffMode,
                       "say: 1 error and 1 warning in C:\\keybind\\kbkey.xml ({shower} shows them again)", "publish no file"},
               Hooks,
               {"icon, not remapping: \"keybind: not remapping: kbkey.xml looks cut off before its end\"",
                "warning balloon: keybind binds no keys: kbkey.xml looks cut off before its end, so none of it is "
                "used. Click here to see why."}}),
         -1},
        {"twin-that-did-not-start-is-noted-in-an-info-balloon", Both, noTwin, {"start"},
         Join({Reads, {"publish C-f RIGHT", "start the twin",
                       "say: 64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe"},
               std::vector<std::string>(Hooks.begin() + 1, Hooks.end()),
               {RemapTip,
                "info balloon: keybind: 64-bit programs will not be remapped: cannot find "
                "C:\\keybind\\kbhost64.exe"}}),
         -1},
        {"hook-that-cannot-be-installed-stops-the-host", Both, installFails, {"start"},
         Join({Reads, {"publish C-f RIGHT", "start the twin", "install the hook",
                       "box: keybind did not start. | Keybind_SetHook could not install the keyboard hook: Access is "
                       "denied. (error 5)",
                       "stop the twin", "end the loop, cleanly, status 1", "say: stopped"}}),
         1},
        {"bindings-that-cannot-be-published-are-read-by-the-programs", Both, publishFails, {"start"},
         Join({Reads,
               {"publish C-f RIGHT", "error: cannot publish the bindings to the programs: Access is denied. (error 5)"},
               Hooks, {RemapTip}}),
         -1},
        {"file-that-feeds-back-at-the-start-ends-kbhost", Console, feedsBack, {"start"},
         Join({Reads,
               {"print: C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" "
                "again, which the module would repeat without end",
                NoKeyCount,
                "error: not installing the hook: a binding in C:\\keybind\\kbkey.xml feeds back into its own trigger, "
                "and the module would repeat its keys without end; fix the file and start kbhost again",
                "end the loop, cleanly, status 1", "say: stopped"}}),
         1},
        {"kbhost-stop-removes-everything", Both, {}, {"start", "kbhost --stop"},
         Join({Starts, {"say: asked to stop"}, Removes, Stops}), 0},
        {"hook-left-at-exit-keeps-the-mutex-and-fails", Both, removeFails, {"start", "command exit"},
         Join({Starts,
               {"say: exit", "stop the twin", "remove the hook",
                "box: keybind stopped without removing its keyboard hook. | the keyboard hook could not be removed",
                "end the loop, hook left, status 1", "say: stopped"}}),
         1},
        {"twin-that-did-not-stop-cleanly-fails-the-exit", Both, twinStopFails, {"start", "command exit"},
         Join({Starts,
               {"say: exit", "stop the twin",
                "box: keybind's host for 64-bit programs did not stop cleanly. | kbhost64.exe did not stop within 10 "
                "seconds; ended it"},
               std::vector<std::string>(Removes.begin() + 1, Removes.end()),
               {"end the loop, hook left, status 1", "say: stopped"}}),
         1},
        {"end-of-the-session-shows-no-box", Both, removeFails, {"start", "the session ends"},
         Join({Starts,
               {"stop the twin", "remove the hook", "error: the keyboard hook could not be removed",
                "end the loop, hook left, status 1", "say: stopped"}}),
         1},
        {"waiting-that-fails-stops-with-a-box", Both, {}, {"start", "waiting fails"},
         Join({Starts, {"box: keybind stops. | waiting for messages failed: Invalid handle. (error 6)"}, Removes, Stops}),
         0},
        {"taskbar-created-shows-the-icon-afresh", Tray, {}, {"start", "taskbar created"},
         Join({Starts, {"icon afresh, remapping: \"keybind: remapping (C:\\keybind\\kbkey.xml)\""}}), -1},
        // Another program holds the names of the published bindings: nothing is published, the
        // programs read the file themselves, and a save reaches only programs that start later.
        {"live-reload-off-publishes-nothing-and-says-so", Both, {},
         {"the names are taken", "start", "save a clean file"},
         Join({{"error: live reload is off: the shared memory N was made by another program",
                "warning balloon: keybind: live reload is off: Live reload is off: the shared memory N was made by "
                "another program."},
               Reads, Hooks, {RemapTip, "read the file",
               "say: not applied: live reload is off, so the running programs keep their bindings; programs that "
               "start from now on read C:\\keybind\\kbkey.xml as it is"}}),
         -1},
        // A broken chain is said once an install, by a line, a balloon and the check window.
        {"programs-not-reached-are-reported-once", Both, {},
         {"start", "keys come to the host", "keys come to the host"},
         Join({Starts, {"say: " + NotReached, "warning balloon: keybind: 32-bit programs are not reached: " + NotReached + "."}}),
         -1},
        {"programs-not-reached-are-reported-again-after-a-restart", Tray, {},
         {"start", "keys come to the host", "command restart", "keys come to the host", "command check"},
         Join({Starts, {"say: " + NotReached, "warning balloon: keybind: 32-bit programs are not reached: " + NotReached + "."},
               Removes, {PausedTip}, Starts,
               {"say: " + NotReached, "warning balloon: keybind: 32-bit programs are not reached: " + NotReached + ".",
                "read the file",
                "check window: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. [" + NotReached +
                    ".] / mode 1 cls=\"Edit\""}}),
         -1},
        {"icon-refused-for-a-minute-says-so-in-a-box", Tray, {}, {"start", "icon refused for a minute"},
         Join({Starts, {"box: keybind runs without its icon. | the notification area did not take keybind's icon "
                        "within 60 seconds; stop it with \"kbhost --stop\""}}),
         -1},
    });
}

// Every path applies a file the same way: one with errors, one cut off, one that cannot be read or
// one that feeds back never replaces a file in use; the last good one stays, and the user is told.
TEST(HostModel, AppliesAFileTheSameWayOnEveryPath) {
    const World feedsBack = With(&World::file, FeedsBack);
    // The first publishing, at the start, gives an error line. The one after a save gives a box,
    // because the user is waiting for that save to take effect.
    const World publishFails =
        With(&World::publishFails, "cannot publish the bindings to the programs: Access is denied. (error 5)");
    // The balloon for one error and no warnings. It is a list with one line, so that Join takes it
    // as it is.
    const std::vector<std::string> notAppliedBalloon = {
        "warning balloon: keybind: the saved kbkey.xml was not applied: 1 error and 0 warnings; the bindings in use "
        "stay as they were. Click here to see why."};
    // What follows when a resume or a restart finds a file with errors while a good one is known:
    // there is no publishing line, the hook goes in, and the file from 10:40 stays in use. That
    // time is the start's, since a later change that was refused does not become the last good
    // file.
    const std::vector<std::string> KeptAtInstall = Join({
        {"say: 3 errors and 2 warnings in C:\\keybind\\kbkey.xml ({shower} shows them again)",
         "say: not applied: 3 errors and 2 warnings in C:\\keybind\\kbkey.xml; the file as saved at 10:40 stays in use"},
        Hooks,
        {"icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (3 errors and 2 warnings)\"",
         "warning balloon: keybind: kbkey.xml was not applied: 3 errors and 2 warnings; the file as saved at 10:40 "
         "stays in use. Click here to see why."}});
    const std::string notAppliedTip =
        "icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (1 error and 0 warnings)\"";
    // In the restart story the refused save already counts as the first one, yet the text names
    // 10:40: the refused file left no trace in what the model holds as the last good one. The
    // expected lines show the findings twice, once for the save and once for the restart's own
    // reading.
    Tell({
        {"clean-save-applies-quietly-and-the-tooltip-says-when", Both, {}, {"start", "save a clean file"},
         Join({Starts,
               {"read the file", "publish the file", "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use",
                "icon, remapping: \"keybind: remapping, applied at 11:01 (C:\\keybind\\kbkey.xml)\"",
                "balloon taken away"}}),
         -1},
        {"save-with-a-mistake-is-not-applied-and-the-tooltip-says-so", Both, {}, {"start", "save a file with a mistake"},
         Join({Starts,
               {"read the file", NoKeyFinding,
                "say: not applied: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; the bindings in use stay as they "
                "were",
                notAppliedTip},
               notAppliedBalloon}),
         -1},
        {"later-good-save-takes-the-warning-away", Both, {}, {"start", "save a file with a mistake", "save a clean file"},
         Join({Starts, {"read the file", NoKeyFinding},
               {"say: not applied: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; the bindings in use stay as they "
                "were",
                notAppliedTip},
               notAppliedBalloon,
               {"read the file", "publish the file", "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use",
                "icon, remapping: \"keybind: remapping, applied at 11:02 (C:\\keybind\\kbkey.xml)\"",
                "balloon taken away"}}),
         -1},
        {"save-cut-off-is-not-applied", Both, {}, {"start", "save a file cut off"},
         Join({Starts,
               {"read the file", CutOffFinding, CutOffMode,
                "say: not applied: C:\\keybind\\kbkey.xml looks cut off before its end; the bindings in use stay as "
                "they were",
                "icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (it looks cut off before "
                "its end)\"",
                "warning balloon: keybind: the saved kbkey.xml was not applied: It looks cut off before its end; the "
                "bindings in use stay as they were. Click here to see why."}}),
         -1},
        {"deleted-file-is-not-applied", Both, {}, {"start", "delete the file"},
         Join({Starts,
               {"read the file", "print: C:\\keybind\\kbkey.xml: error: the file cannot be opened: No such file or directory",
                "say: not applied: the module cannot read C:\\keybind\\kbkey.xml; the bindings in use stay as they were",
                "icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (the module cannot read "
                "it)\"",
                "warning balloon: keybind: the saved kbkey.xml was not applied: The module cannot read the file; the "
                "bindings in use stay as they were. Click here to see why."}}),
         -1},
        {"save-that-cannot-be-published-says-so", Both, publishFails, {"start", "save a clean file"},
         Join({Reads,
               {"publish C-f RIGHT", "error: cannot publish the bindings to the programs: Access is denied. (error 5)"},
               Hooks, {RemapTip},
               {"read the file", "publish the file",
                "box: keybind could not apply the saved binding file. | cannot publish the bindings to the programs: "
                "Access is denied. (error 5)"}}),
         -1},
        // Restart bindings and Resume with a broken file keep the last good one in use.
        {"restart-with-a-broken-file-keeps-the-last-good", Tray, {},
         {"start", "save a misspelt tag", "command restart"},
         Join({Starts, {"read the file"}, ComandFindings(),
               {"say: not applied: 3 errors and 2 warnings in C:\\keybind\\kbkey.xml; the bindings in use stay as they "
                "were",
                "icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (3 errors and 2 warnings)\"",
                "warning balloon: keybind: the saved kbkey.xml was not applied: 3 errors and 2 warnings; the bindings in "
                "use stay as they were. Click here to see why."},
               Removes, {PausedTip}, Reads, ComandFindings(), KeptAtInstall}),
         -1},
        {"resume-with-a-broken-file-keeps-the-last-good", Tray, {},
         {"start", "command pause", "the file gets a misspelt tag", "command resume"},
         Join({Starts, Pauses, Reads, ComandFindings(), KeptAtInstall}), -1},
        {"file-that-feeds-back-at-the-start-is-refused-and-mended-installs", Tray, feedsBack,
         {"start", "save C-f RIGHT"},
         Join({Reads,
               {"print: C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" "
                "again, which the module would repeat without end",
                NoKeyCount,
                "say: not installing the hook: a binding in C:\\keybind\\kbkey.xml feeds back into its own trigger, "
                "and the module would repeat its keys without end; fix the file and save it (or choose \"Restart "
                "bindings\")",
                "icon, not remapping: \"keybind: not remapping: a binding in kbkey.xml feeds back into itself\"",
                "check window: C:\\keybind\\kbkey.xml | The hook is not installed, so no bindings are in use; on disk: "
                "a binding feeds back into its own trigger. [The hook is not installed: a binding feeds back into its "
                "own trigger, and the module would repeat its keys without end. Fix the file and save it, or choose "
                "Restart bindings in keybind's menu.] / 4:37: error: \"RIGHT\" feeds back into itself: its keys press "
                "\"RIGHT\" again, which the module would repeat without end",
                "read the file", "publish C-f RIGHT",
                "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use"},
               Hooks,
               {"icon, remapping: \"keybind: remapping, applied at 11:01 (C:\\keybind\\kbkey.xml)\"",
                "check window again: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\""}}),
         -1},
        {"save-that-feeds-back-is-not-applied", Both, {}, {"start", "save a file that feeds back"},
         Join({Starts,
               {"read the file",
                "print: C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" "
                "again, which the module would repeat without end",
                "say: not applied: a binding in C:\\keybind\\kbkey.xml feeds back into its own trigger; the bindings in "
                "use stay as they were",
                "icon, remapping: \"keybind: remapping; the saved kbkey.xml was not applied (a binding feeds back into "
                "its own trigger)\"",
                "warning balloon: keybind: the saved kbkey.xml was not applied: A binding feeds back into its own "
                "trigger; the bindings in use stay as they were. Click here to see why."}}),
         -1},
        {"save-while-paused-is-published-and-stays-paused", Tray, {}, {"start", "command pause", "save a clean file"},
         Join({Starts, Pauses,
               {"read the file", "publish the file",
                "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use", PausedTip, "balloon taken away"}}),
         -1},
    });
}

// The gate: what comes while the model is busy, while a box is open and while it stops.
TEST(HostModel, GatesWhatComesMeanwhile) {
    // The twin's answer is held back, which leaves the model between "start the twin" and "install
    // the hook" while the next event arrives.
    const World twinSlow = With(&World::holdTwinStart, true);
    World boxHeld = With(&World::holdBoxes, true);
    // An edit command that fails is the simplest way to get a box while the host is running;
    // holdBoxes then keeps that box open.
    boxHeld.openFails = "cannot open C:\\keybind\\kbkey.xml in an editor";
    World boxAndRemoveFails = boxHeld;
    // Adds a second occasion for a box, in the stop itself. When the session ends during the first
    // box, the failed removal must become an error line; when the Exit command causes it, the box
    // appears and the session's end adds nothing to the log.
    boxAndRemoveFails.removeFails = "the keyboard hook could not be removed";
    const std::string editorBox =
        "box: keybind could not open the binding file. | cannot open C:\\keybind\\kbkey.xml in an editor";
    // Three outcomes are told apart: a saved file is taken up later, a command is lost, and a stop
    // goes ahead at once. GateTable lists the same rules without a story.
    Tell({
        {"save-during-the-twins-start-is-taken-once-it-has-started", Both, twinSlow,
         {"start", "save a clean file", "the twin has started"},
         Join({Reads, {"publish C-f RIGHT"}, Hooks, {RemapTip},
               {"read the file", "publish the file", "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use",
                "icon, remapping: \"keybind: remapping, applied at 11:01 (C:\\keybind\\kbkey.xml)\"",
                "balloon taken away"}}),
         -1},
        {"command-during-the-twins-start-is-dropped", Tray, twinSlow, {"start", "command pause", "the twin has started"},
         Join({Reads, {"publish C-f RIGHT"}, Hooks, {RemapTip}}), -1},
        // The twin may take 20 s to start: a stop gives its start up rather than wait for it.
        {"stop-during-the-twins-start-gives-the-start-up", Both, twinSlow, {"start", "kbhost --stop"},
         Join({Reads, {"publish C-f RIGHT", "start the twin", "say: asked to stop", "stop the twin"}, Stops}), 0},
        {"resume-that-cannot-install-the-hook-stops-the-twin-again", Tray,
         With(&World::installFailsAfter, 1), {"start", "command pause", "command resume"},
         Join({Starts, Pauses, Reads, {"publish C-f RIGHT", "start the twin", "install the hook",
               "box: keybind could not resume. | Keybind_SetHook failed", "stop the twin", PausedTip}}), -1},
        {"command-while-a-box-is-open-is-dropped", Tray, boxHeld, {"start", "command edit", "command pause"},
         Join({Starts, {"open the file in the editor", editorBox}}), -1},
        {"save-while-a-box-is-open-waits-until-it-closes", Tray, boxHeld,
         {"start", "command edit", "save a clean file", "close the box"},
         Join({Starts,
               {"open the file in the editor", editorBox, "read the file", "publish the file",
                "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use",
                "icon, remapping: \"keybind: remapping, applied at 11:01 (C:\\keybind\\kbkey.xml)\"",
                "balloon taken away"}}),
         -1},
        {"stop-while-a-box-is-open-stops", Tray, boxHeld, {"start", "command edit", "kbhost --stop", "close the box"},
         Join({Starts, {"open the file in the editor", editorBox, "say: asked to stop"}, Removes, Stops}), 0},
        {"session-that-ends-twice-stops-once", Both, {}, {"start", "the session ends", "the session ends"},
         Join({Starts, Removes, Stops}), 0},
        {"session-that-ends-while-a-stop-shows-a-box-stops-once", Tray, boxAndRemoveFails,
         {"start", "command exit", "the session ends", "close the box"},
         Join({Starts,
               {"say: exit", "stop the twin", "remove the hook",
                "box: keybind stopped without removing its keyboard hook. | the keyboard hook could not be removed",
                "end the loop, hook left, status 1", "say: stopped"}}),
         1},
        {"session-that-ends-while-a-box-is-open-stops-without-boxes", Tray, boxAndRemoveFails,
         {"start", "command edit", "the session ends", "close the box"},
         Join({Starts,
               {"open the file in the editor", editorBox, "stop the twin", "remove the hook",
                "error: the keyboard hook could not be removed", "end the loop, hook left, status 1", "say: stopped"}}),
         1},
    });
}

// Pause and restart share the removal, resume and restart share the install. Resume reads the file
// again instead of relying on what was in use before the pause.
TEST(HostModel, PausesResumesAndRestarts) {
    const World removeFails = With(&World::removeFails, "the keyboard hook could not be removed");
    // Where the removal fails, the rows expect neither the paused icon nor a new reading of the
    // file: a restart must not install a second hook over one that is still there.
    Tell({
        {"pause-removes-the-hooks-and-shows-paused", Tray, {}, {"start", "command pause"}, Join({Starts, Pauses}), -1},
        {"pause-while-paused-does-nothing", Tray, {}, {"start", "command pause", "command pause"},
         Join({Starts, Pauses}), -1},
        {"resume-reads-the-file-and-installs-again", Tray, {}, {"start", "command pause", "command resume"},
         Join({Starts, Pauses, Reads, {"publish C-f RIGHT"}, Hooks, {RemapTip}}), -1},
        {"resume-while-remapping-does-nothing", Tray, {}, {"start", "command resume"}, Starts, -1},
        {"pause-that-cannot-remove-the-hook-says-so-and-stays", Tray, removeFails, {"start", "command pause"},
         Join({Starts,
               {"stop the twin", "remove the hook", "box: keybind could not pause. | the keyboard hook could not be removed"}}),
         -1},
        {"restart-with-a-mended-file-applies-it", Tray, {}, {"start", "the file gets mended", "command restart"},
         Join({Starts, Removes, {PausedTip}, Reads, {"publish the file"}, Hooks, {RemapTip}}), -1},
        {"restart-that-cannot-remove-the-hook-installs-nothing", Tray, removeFails, {"start", "command restart"},
         Join({Starts,
               {"stop the twin", "remove the hook",
                "box: keybind could not restart the bindings. | the keyboard hook could not be removed"}}),
         -1},
    });
}

TEST(HostModel, AnswersTheMenuAndTheBalloon) {
    // The Run value is already set at the beginning, so the menu must show its item with a check
    // mark.
    const World starts = With(&World::startsWithWindows, true);
    const World runValueFails =
        With(&World::runValueFails, "cannot write the value keybind: Access is denied. (error 5)");
    const World openFails = With(&World::openFails, "cannot find C:\\keybind\\README.txt");
    // The end of the menu while remapping, from the item after Pause on. The "&" marks the key
    // that chooses an item in a Windows menu. The row with the check mark writes its line out in
    // full, because the mark stands in the middle of this part.
    const std::string menuTail = " | Re&start bindings | - | Start with &Windows | &Help | - | E&xit";
    Tell({
        {"menu-names-what-each-item-does", Tray, {}, {"start", "click the icon"},
         Join({Starts, {"menu: | &Edit kbkey.xml | Open &folder | &Check bindings... | - | &Pause" + menuTail}}), -1},
        {"second-launch-opens-the-same-menu", Tray, {}, {"start", "command show-menu"},
         Join({Starts, {"menu: | &Edit kbkey.xml | Open &folder | &Check bindings... | - | &Pause" + menuTail}}), -1},
        {"menu-while-paused-offers-resume-and-checks-the-run-value", Tray, starts,
         {"start", "command pause", "click the icon"},
         Join({Starts, Pauses,
               {"menu: | &Edit kbkey.xml | Open &folder | &Check bindings... | - | &Resume | Re&start bindings | - | [x] "
                "Start with &Windows | &Help | - | E&xit"}}),
         -1},
        {"start-with-windows-turns-the-run-value-on-and-off", Tray, {},
         {"start", "command start-with-windows", "command start-with-windows"},
         Join({Starts,
               {"write the Run value on", "say: starts with Windows", "write the Run value off",
                "say: does not start with Windows"}}),
         -1},
        {"run-value-that-cannot-be-written-gives-a-box", Tray, runValueFails, {"start", "command start-with-windows"},
         Join({Starts,
               {"write the Run value on",
                "box: keybind could not change Start with Windows. | cannot write the value keybind: Access is denied. "
                "(error 5)"}}),
         -1},
        {"edit-folder-and-help-open-what-they-name", Tray, {}, {"start", "command edit", "command folder", "command help"},
         Join({Starts, {"open the file in the editor", "open the folder", "open the readme"}}), -1},
        {"help-that-cannot-open-gives-a-box", Tray, openFails, {"start", "command help"},
         Join({Starts, {"open the readme", "box: keybind could not open its help. | cannot find C:\\keybind\\README.txt"}}),
         -1},
        {"check-bindings-opens-the-window-and-check-again-refreshes-it", Tray, {},
         {"start", "command check", "check again"},
         Join({Starts,
               {"read the file",
                "check window: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. / mode 1 cls=\"Edit\"",
                "read the file",
                "check window again: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\""}}),
         -1},
        {"balloon-click-opens-the-check-window", Tray, {}, {"start", "click the balloon"},
         Join({Starts,
               {"read the file",
                "check window: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\""}}),
         -1},
        {"twin-that-ends-is-noted-in-a-balloon-and-the-check-window", Tray, {}, {"start", "twin ends", "command check"},
         Join({Starts,
               {"say: 64-bit programs are no longer remapped: kbhost64.exe ended with exit status 3",
                "warning balloon: keybind: 64-bit programs are no longer remapped: kbhost64.exe ended with exit status "
                "3. Choose Restart bindings to start it again.",
                "read the file",
                "check window: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. [64-bit programs "
                "are no longer remapped: kbhost64.exe ended with exit status 3] / mode 1 cls=\"Edit\""}}),
         -1},
        {"exit-closes-the-check-window", Tray, {}, {"start", "command check", "command exit"},
         Join({Starts,
               {"read the file",
                "check window: C:\\keybind\\kbkey.xml | No mistakes; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\"",
                "say: exit"},
               Removes, {"close the check window"}, Stops}),
         0},
    });
}

// The rule of taking a file up, for every kind of file, with a read file in use and with none.
TEST(DecideFile, WhatAFileReadComesTo) {
    // Single letters keep the table below readable: F publishes the file, N publishes that there
    // is none, K keeps what is in use and R refuses to install.
    const FileDecision F = FileDecision::PublishFile;
    const FileDecision N = FileDecision::PublishNone;
    const FileDecision K = FileDecision::Keep;
    const FileDecision R = FileDecision::Refuse;
    struct Case {
        const char* behaviour;
        const char* file;  // null: none
        // The expected decision when DecideFile gets false, that is, when no good file is in use
        // yet; the next column is for true.
        FileDecision withNone;
        FileDecision withLastGood;
    };
    // With a last good file in use, everything except the clean file is kept out. With none,
    // errors still let the rest of the file in, but a file cut off counts as no file, since what
    // is missing from it cannot be known.
    const Case cases[] = {
        {"clean-file-is-published", CtrlFRight, F, F},
        {"errors-are-used-with-what-loads-only-when-nothing-is-in-use", NoKey, F, K},
        {"misspelt-tag-likewise", Comand, F, K},
        {"feeding-back-is-refused-or-kept-out", FeedsBack, R, K},
        {"cut-off-is-never-published", CutOff, N, K},
        {"no-file-binds-nothing-or-keeps-the-last-good", nullptr, N, K},
    };
    for (const Case& c : cases) {
        // Built in the same way as in LogPort::Check, but without a port or a model, because the
        // decision depends on the check and the flag alone.
        HostCheck check{Path, BindingCheck()};
        if (c.file)
            check.check = CheckBindingDocument(c.file, c.file + std::char_traits<char>::length(c.file));
        else
            check.check.diagnostics.push_back(FileDiagnostic("the file cannot be opened: No such file or directory"));
        EXPECT_EQ(DecideFile(check, false), c.withNone) << c.behaviour;
        EXPECT_EQ(DecideFile(check, true), c.withLastGood) << c.behaviour;
    }
}

// The gate in full, one row a kind of event.
TEST(HostModel, GateTable) {
    // R runs the event now, W keeps it for later, X forgets it.
    const Gate R = Gate::Run;
    const Gate W = Gate::Defer;
    const Gate X = Gate::Drop;
    struct Row {
        const char* behaviour;
        HostEventKind kind;
        Gate at[6];  // Idle, Busy, TwinStarting, BoxOpen, Stopping, Stopped
    };
    // Read across, the stop row says: run when idle, wait while a job is under way, run during the
    // twin's start or an open box, drop once a stop has begun. The session's end differs from it
    // in the Stopping column alone, where it still runs.
    const Row rows[] = {
        {"start-runs-once", HostEventKind::Start, {R, X, X, X, X, X}},
        {"saved-file-waits-until-the-model-is-free", HostEventKind::FileSettled, {R, W, W, W, X, X}},
        {"command-while-not-free-is-dropped", HostEventKind::Command, {R, X, X, X, X, X}},
        {"stop-waits-for-a-job-but-not-for-the-twin-or-a-box", HostEventKind::Stop, {R, W, R, R, X, X}},
        {"end-of-the-session-goes-on-through-a-stop", HostEventKind::SessionEnds, {R, W, R, R, R, X}},
        {"notices-are-said-until-the-stop", HostEventKind::Notice, {R, R, R, R, X, X}},
        {"taskbar-is-always-answered", HostEventKind::Taskbar, {R, R, R, R, R, X}},
    };
    // The order must be that of the columns in Row::at, because the loop below pairs them by
    // index.
    const HostMoment moments[] = {HostMoment::Idle,    HostMoment::Busy,     HostMoment::TwinStarting,
                                  HostMoment::BoxOpen, HostMoment::Stopping, HostMoment::Stopped};
    for (const Row& row : rows)
        for (int m = 0; m < 6; ++m)
            EXPECT_EQ(GateFor(row.kind, moments[m]), row.at[m]) << row.behaviour << " at moment " << m;
}

// The check window's texts in full after each story: the path and what is in use at the top,
// the host's notes, and the findings (relative to the file) over the modes and bindings.
TEST(HostModel, CheckWindowText) {
    // The expected text is given in the order summary, notes, list, as the members are compared
    // below.
    struct Case {
        const char* behaviour;
        World world;
        std::vector<std::string> events;
        TrayCheckText expected;
    };
    // Two mistakes of different weight: an unknown key is an error, a trigger bound twice is a
    // warning. The list still shows all three commands, while the summary counts two bindings.
    const char* const Mixed =
        "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
        "    <command type=\"keyseq\" trigger=\"C-x\">ENTER</command>\n"
        "    <command type=\"keyseq\" trigger=\"C-f\">LEFT</command>\n  </mode>\n</keybind>\n";
    const World mixed = With(&World::file, Mixed);
    const World noFile = With(&World::file, nullptr);
    const World noTwin =
        With(&World::twinNote, "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe");
    // The first line of every summary. LogPort::Shown turns its line break into " | ", so the
    // stories above show the same text in another form.
    const std::string head = std::string(Path) + "\r\n";
    // Findings leave out the path here, as "4:42: error", because the summary has already named
    // the file; the lines that are printed carry it. A blank line separates the findings from the
    // modes, and without findings the list begins with the modes.
    const Case cases[] = {
        {"mistakes-then-the-bindings-relative-to-the-file", mixed, {"start", "command check"},
         {head + "1 error and 1 warning; 2 bindings in 1 mode are in use.", "",
          "4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?\r\n"
          "5:37: warning: \"C-f\" is already bound in this mode at line 3: this later binding, at line 5, replaces "
          "it\r\n\r\n"
          "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT  (never fires: the binding at line 5 replaces it)\r\n"
          "  C-x    (no key)\r\n  C-f    LEFT"}},
        {"refused-save-shows-what-is-in-use-and-what-is-on-disk", {}, {"start", "save a file with a mistake", "command check"},
         {head + "In use: the file as saved at 10:40, 1 binding in 1 mode; on disk: 1 error and 0 warnings, not "
                 "applied.",
          "", "3:42: error: no key named \"NOKEY\"\r\n\r\nmode 1 cls=\"Edit\"\r\n  C-f    (no key)"}},
        {"unread-file-says-the-module-binds-no-keys", noFile, {"start", "command check"},
         {head + "The module binds no keys: it cannot read the file.", "",
          "error: the file cannot be opened: No such file or directory"}},
        {"paused-says-nothing-is-in-use-and-how-to-remap-again", {}, {"start", "command pause", "command check"},
         {head + "Paused: no bindings are in use; on disk: no mistakes.",
          "keybind is paused: choose Resume in its menu to remap again.", "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT"}},
        {"remapping-without-the-twin-says-so", noTwin, {"start", "command check"},
         {head + "No mistakes; 1 binding in 1 mode is in use.",
          "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe",
          "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT"}},
    };
    for (const Case& c : cases) {
        LogPort port(c.world);
        HostModel model(port, TrayFront, Path);
        for (const std::string& event : c.events) Deliver(model, port, event);
        // Asked from the model directly, since the port's log keeps only the first line of the
        // list. The "check" command in each story has made the model read the file just before.
        const TrayCheckText text = model.CheckWindowText();
        EXPECT_EQ(text.summary, c.expected.summary) << c.behaviour;
        EXPECT_EQ(text.notes, c.expected.notes) << c.behaviour;
        EXPECT_EQ(text.list, c.expected.list) << c.behaviour;
    }
}

// count copies of piece.
std::string Repeat(const std::string& piece, size_t count) {
    // The count is of pieces, not bytes: 60 of a character with two bytes give 120 bytes. A count
    // of 0 gives an empty text.
    std::string text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// A path of exactly length bytes that ends in "\kbkey.xml": "C:\" and as many "a" as it takes.
std::string PathOfLength(size_t length) { return "C:\\" + std::string(length - 13, 'a') + "\\kbkey.xml"; }

// "表" on the code page 932 (Shift_JIS): a lead byte and a second byte that is a backslash.
const std::string Hyo = "\x95\x5C";

// "C:\", 60 of 表 (120 bytes) and "\kbkey.xml": 133 bytes, whose last 103 begin on the second byte
// of a 表.
const std::string DoubleBytePath = "C:\\" + Repeat(Hyo, 60) + "\\kbkey.xml";

// These 20 bytes and the closing bracket leave 106 of 127 for the path. As this is a plain array,
// the rows put "..." and the path in brackets of their own, so that a std::string is formed before
// the head is added.
const char RemappingHead[] = "keybind: remapping (";

// The path gives way at its start, so the file name stays visible. Of a path of 107 bytes the last
// 103 remain after the three dots. With the time 10:42 the fixed text grows from 21 to 39 bytes,
// which leaves 85 of the path.
TEST(RemappingTip, NamesTheFileWithinTheShellsRoom) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        std::string path;
        const char* appliedAt;
        std::string expected;
    };
    // In DoubleBytePath the lead bytes stand at odd offsets, from 3 on. The last 103 of its 133
    // bytes begin at offset 30, on a second byte: code page 1252 cuts there, while 932 moves on to
    // 31 and the tooltip is one byte shorter than the room.
    const Case cases[] = {
        {"short-path-whole", 1252, "C:\\keybind\\kbkey.xml", "", "keybind: remapping (C:\\keybind\\kbkey.xml)"},
        {"path-that-fills-the-127-bytes-whole", 1252, PathOfLength(106), "", RemappingHead + PathOfLength(106) + ")"},
        {"one-byte-more-is-shortened-at-its-start", 1252, PathOfLength(107), "",
         RemappingHead + ("..." + PathOfLength(107).substr(4)) + ")"},
        {"long-path-keeps-its-end-and-the-file-name", 1252, PathOfLength(300), "",
         RemappingHead + ("..." + PathOfLength(300).substr(300 - 103)) + ")"},
        {"single-byte-code-page-cuts-at-the-byte", 1252, DoubleBytePath, "",
         RemappingHead + ("..." + DoubleBytePath.substr(30)) + ")"},
        {"double-byte-character-at-the-cut-is-left-out-whole", 932, DoubleBytePath, "",
         RemappingHead + ("..." + DoubleBytePath.substr(31)) + ")"},
        {"applied-time-shortens-the-path-further", 1252, PathOfLength(300), "10:42",
         "keybind: remapping, applied at 10:42 (..." + PathOfLength(300).substr(300 - 85) + ")"},
    };
    for (const Case& c : cases) {
        // The fresh machine comes first and the code page after it, so that each row runs on the
        // page it names and takes nothing over from the row before.
        StartFreshProcess();
        // The table needs both 1252 and 932 in one run, which works where the test can switch the
        // page, as the simulated layer does.
        ASSERT_TRUE(UseCodePage(c.codePage));
        const std::string tip = RemappingTip(c.path, c.appliedAt);
        EXPECT_EQ(tip, c.expected) << c.behaviour;
        // Checked apart from the exact text, so that a row whose expected text is itself too long
        // fails as well.
        EXPECT_LE(tip.size(), TrayTipRoom) << c.behaviour;
    }
}

// The tooltip and the icon of each state, after its story.
TEST(HostModel, ViewOfEachState) {
    // Looks at the state that the model reports, where the stories look at the calls it makes to
    // the port; the two have to agree on the icon and the text.
    struct Case {
        const char* behaviour;
        World world;
        std::vector<std::string> events;
        HostIcon icon;
        const char* tip;
    };
    const Case cases[] = {
        {"remapping", {}, {"start"}, HostIcon::Remapping, "keybind: remapping (C:\\keybind\\kbkey.xml)"},
        {"paused", {}, {"start", "command pause"}, HostIcon::Paused, "keybind: paused"},
        {"no-file-is-not-remapping", With(&World::file, nullptr), {"start"}, HostIcon::NotRemapping,
         "keybind: not remapping: cannot read C:\\keybind\\kbkey.xml"},
        {"feeding-back-is-not-remapping", With(&World::file, FeedsBack), {"start"}, HostIcon::NotRemapping,
         "keybind: not remapping: a binding in kbkey.xml feeds back into itself"},
        {"cut-off-is-not-remapping", With(&World::file, CutOff), {"start"}, HostIcon::NotRemapping,
         "keybind: not remapping: kbkey.xml looks cut off before its end"},
        {"refused-save-says-so", {}, {"start", "save a file with a mistake"}, HostIcon::Remapping,
         "keybind: remapping; the saved kbkey.xml was not applied (1 error and 0 warnings)"},
        {"applied-save-says-when", {}, {"start", "save a clean file"}, HostIcon::Remapping,
         "keybind: remapping, applied at 11:01 (C:\\keybind\\kbkey.xml)"},
    };
    for (const Case& c : cases) {
        LogPort port(c.world);
        HostModel model(port, TrayFront, Path);
        for (const std::string& event : c.events) Deliver(model, port, event);
        // View is asked after the last event has been answered in full, so intermediate states,
        // such as the one before the first install, are not seen here.
        EXPECT_EQ(model.View().icon, c.icon) << c.behaviour;
        EXPECT_EQ(model.View().tip, c.tip) << c.behaviour;
    }
}

// Here the end of the text gives way, unlike in the tooltip's path. The limit is the size of the
// field with its terminating zero, so 63 bytes fit into 64 and a text of 64 is already cut.
TEST(FitText, CutsAtTheEndAtACharactersBoundary) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        std::string text;
        size_t limit;
        std::string expected;
    };
    // A cut text keeps at most 60 bytes and gets three dots, 63 in all. The leading "a" puts the
    // lead bytes at odd offsets, so byte 59 is the first half of a character: 1252 keeps it, while
    // 932 drops it and ends with 62 bytes.
    const Case cases[] = {
        {"short-text-whole", 1252, "No mistakes.", 64, "No mistakes."},
        {"text-that-fills-the-field-whole", 1252, std::string(63, 'a'), 64, std::string(63, 'a')},
        {"text-as-long-as-the-field-ends-in-dots", 1252, std::string(64, 'a'), 64, std::string(60, 'a') + "..."},
        {"single-byte-code-page-cuts-at-the-byte", 1252, "a" + Repeat(Hyo, 40), 64, "a" + Repeat(Hyo, 29) + "\x95..."},
        {"double-byte-character-at-the-cut-is-left-out-whole", 932, "a" + Repeat(Hyo, 40), 64,
         "a" + Repeat(Hyo, 29) + "..."},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        ASSERT_TRUE(UseCodePage(c.codePage));
        const std::string fitted = FitText(c.text, c.limit);
        EXPECT_EQ(fitted, c.expected) << c.behaviour;
        // Strictly less, because the field also has to hold the terminating zero; the tooltip's
        // test allows equality, since its room is counted without one.
        EXPECT_LT(fitted.size(), c.limit) << c.behaviour;
    }
}

}  // namespace
