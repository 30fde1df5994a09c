// kbhostw's rules, natively: the tray's model driven by events through a port that writes down
// every call it gets, one row a story (the binding file, what the world answers, the events) and
// the lines the model makes the edge do and say; and the texts of the tooltip, the menu and the
// check window, with the fitting of texts into the shell's fixed fields.
#include "tools/kbhost/tray_model.h"

#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"
#include "tools/check/file_reading.h"
#include "tools/kbhost/reload_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The model gets this path, the port puts it into its checks, and the expected lines spell it out
// again, so a change here has to be made in them too. The findings and the remapping tooltip show
// it whole, the balloons just its last part, kbkey.xml.
const char Path[] = "C:\\keybind\\kbkey.xml";

// The binding files of the stories.
const char CtrlFRight[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n  </mode>\n"
    "</keybind>\n";
// The mistake is reported at 3:42: on the third line four spaces, <command, the type and the
// trigger with their spaces and the > take 41 columns, and NOKEY begins at the next. The binding
// still counts as one in use, though it has no key to press.
const char NoKey[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">NOKEY</command>\n  </mode>\n"
    "</keybind>\n";
// The second binding is the one that feeds back, since RIGHT presses RIGHT. It is reported at
// 4:37, the first character of the trigger's value. C-b is harmless by itself, but both count, so
// the texts speak of 2 bindings in 1 mode.
const char FeedsBack[] =
    "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-b\">RIGHT</command>\n"
    "    <command type=\"keyseq\" trigger=\"RIGHT\">RIGHT</command>\n  </mode>\n</keybind>\n";

// What the world answers the model in a story; every answer is the ordinary one unless set.
struct World {
    // This is the file at the start and no later: the port copies it, and the saves of a story
    // change the port's copy.
    const char* file = CtrlFRight;  // the binding file as it is at the start; null: there is none
    // For this and the other texts of failure, null means that the call succeeds. A text makes it
    // fail and is also the error that the model gets, so one member sets both and they cannot
    // disagree.
    const char* installFails = nullptr;  // Keybind_SetHook's error
    const char* removeFails = nullptr;   // Keybind_FreeHook's error
    const char* twinNote = nullptr;      // why kbhost64.exe did not start
    const char* twinStopFails = nullptr;
    const char* publishFails = nullptr;
    int iconRefusals = 0;             // times the notification area refuses the icon
    bool startsWithWindows = false;   // the Run value names this kbhostw
    const char* runValueFails = nullptr;
    const char* editorFails = nullptr;
    // This is delivered once, by the first box of the story. A story that sets it also needs an
    // answer that fails, or no box opens and the event does not come.
    const char* duringBox = nullptr;  // an event that comes while a message box is open
    bool settled = true;              // the saved file has settled when the model asks
};

// The ordinary world with one answer changed.
template <class T, class U>
World With(T World::*answer, U value) {
    // The member's type and the value's type are deduced apart. With(&World::file, nullptr) has
    // const char* for T and nullptr_t for U; with a single parameter for both, the two deductions
    // would clash and the call would not compile.
    World world;
    world.*answer = value;
    return world;
}

// A port that writes down each call, answering from the world of the story.
class LogPort : public TrayPort {
public:
    // The world is copied, so what a story uses up or switches, such as the refusals of the icon,
    // stays within this port. A missing file and an empty one would both leave file_ empty; there_
    // keeps them apart.
    explicit LogPort(const World& world) : world_(world), file_(world.file ? world.file : ""), there_(world.file) {}

    // One list holds the calls and the spoken lines together, in the order they came, so a story
    // checks their order across both kinds and not just that they happened.
    std::vector<std::string> log;
    // The model is made from the port, so it cannot be handed to the port's constructor; Tell sets
    // both pointers once the two exist. While deliver is null an open box brings no event.
    TrayModel* model = nullptr;
    void (*deliver)(TrayModel&, LogPort&, const std::string&) = nullptr;

    // The file is saved as bytes (null: deleted).
    void Save(const char* bytes) {
        there_ = bytes != nullptr;
        file_ = bytes ? bytes : "";
    }

    // The prefixes keep the three ways of speaking apart: a line that moves from Say to Print or
    // SayError fails its story even if its words stay the same.
    void Say(const std::string& line) override { log.push_back("say: " + line); }
    void Print(const std::string& line) override { log.push_back("print: " + line); }
    void SayError(const std::string& line) override { log.push_back("error: " + line); }
    void ErrorBox(const std::string& context, const std::string& error) override {
        // The box is logged before the event comes, as a box is open while messages still arrive.
        // Whatever the event makes the model do would therefore stand after this line.
        log.push_back("box: " + context + " | " + error);
        if (world_.duringBox && deliver) {
            const char* event = world_.duringBox;
            // The event is cleared before it is delivered. If the model answered it with another
            // box, that box would otherwise deliver it again, and so on without end.
            world_.duringBox = nullptr;
            deliver(*model, *this, event);
        }
    }
    // There are three outcomes. A file that the rule lets through is published, or comes back with
    // the error of publishing; one that it holds back comes back unpublished with an empty error.
    // The model tells the last two apart: a failed publishing of a saved file gives a box, a
    // held-back one a balloon.
    TrayTake TakeBindings(bool atStart) override {
        log.push_back(atStart ? "take the file at the start" : "take the saved file");
        TrayTake take{Check(), false, ""};
        // The host's own rule decides, not a copy of it in the test. With NoKey the three values
        // are read, no feedback and 1 error: the rule lets that through at the start and holds it
        // back after a save. With FeedsBack it is held back both times.
        const CheckedBindings checked{take.check.Read(), take.check.Feedback(), take.check.Errors()};
        if (PublishesCheckedFile(checked, atStart)) {
            if (world_.publishFails)
                take.error = world_.publishFails;
            else
                take.published = true;
        }
        return take;
    }
    // TakeBindings calls Check directly and not this method, so "check the file" in a log means
    // that the model asked for a check without publishing.
    HostCheck CheckBindings() override {
        log.push_back("check the file");
        return Check();
    }
    void RebaseWatch() override { log.push_back("watch from the file as it is"); }
    // This call leaves no line in the log. A story of a file that has not settled therefore
    // expects nothing at all after the save.
    bool FileSettled() override { return world_.settled; }
    // The error is written just on failure, so a model that showed it after a success would show
    // whatever it held before.
    bool InstallHook(std::string& error) override {
        log.push_back("install the hook");
        if (world_.installFails) error = world_.installFails;
        return world_.installFails == nullptr;
    }
    bool RemoveHook(std::string& error) override {
        log.push_back("remove the hook");
        if (world_.removeFails) error = world_.removeFails;
        return world_.removeFails == nullptr;
    }
    void NudgePrograms() override { log.push_back("nudge the programs"); }
    // The two sides of a report go together: a note comes with false, and true comes with an empty
    // note.
    TrayTwinReport StartTwin() override {
        log.push_back("start the twin");
        return world_.twinNote ? TrayTwinReport{false, world_.twinNote} : TrayTwinReport{true, ""};
    }
    TrayTwinReport StopTwin() override {
        log.push_back("stop the twin");
        return world_.twinStopFails ? TrayTwinReport{false, world_.twinStopFails} : TrayTwinReport{true, ""};
    }
    // The tooltip is not logged here, since the model says it in its own line, "icon added" or
    // "icon changed", where the stories check it.
    bool AddIcon(bool remapping, const std::string&) override {
        // With 2 refusals the try at the start and the one after a second are turned down, and the
        // try after the next second takes the icon.
        if (world_.iconRefusals > 0) {
            --world_.iconRefusals;
            log.push_back("icon refused");
            return false;
        }
        log.push_back(std::string("add the icon, ") + (remapping ? "remapping" : "paused"));
        return true;
    }
    bool ChangeIcon(bool remapping, const std::string&) override {
        log.push_back(std::string("change the icon to ") + (remapping ? "remapping" : "paused"));
        return true;
    }
    bool ShowBalloon(const TrayBalloon& balloon) override {
        log.push_back(std::string("show the balloon, ") + (balloon.kind == TrayBalloonKind::Info ? "info" : "warning"));
        return true;
    }
    bool RemoveIcon() override {
        log.push_back("remove the icon");
        return true;
    }
    void StartIconTimer() override { log.push_back("start the icon timer"); }
    void StopIconTimer() override { log.push_back("stop the icon timer"); }
    void ShowMenu(const std::vector<TrayMenuItem>& items) override {
        // A separator has the id 0 and is written as "-". Every item gets the " | " before it, the
        // first as well, which is why the expected lines begin with "menu: | ".
        std::string line = "menu:";
        for (const TrayMenuItem& item : items)
            line += " | " + (item.id == 0 ? std::string("-") : (item.checked ? "[x] " : "") + item.text);
        log.push_back(line);
    }
    // The window's state is kept because refreshing and closing depend on it: with no window open
    // those two leave no line, so the stories need not expect them where nothing would be seen.
    bool ShowCheckWindow(const TrayCheckText& text, std::string&) override {
        open_ = true;
        log.push_back("check window: " + Shown(text));
        return true;
    }
    void RefreshCheckWindow(const TrayCheckText& text) override {
        if (open_) log.push_back("check window again: " + Shown(text));
    }
    void CloseCheckWindow() override {
        if (open_) log.push_back("close the check window");
        open_ = false;
    }
    bool OpenEditor(std::string& error) override {
        log.push_back("open the file in the editor");
        if (world_.editorFails) error = world_.editorFails;
        return world_.editorFails == nullptr;
    }
    bool StartsWithWindows() override { return world_.startsWithWindows; }
    // A write that works changes what StartsWithWindows answers next, so the same command given
    // twice writes "on" and then "off". A write that fails returns before that, and the answer
    // stays as it was.
    bool SetStartWithWindows(bool on, std::string& error) override {
        log.push_back(std::string("write the Run value ") + (on ? "on" : "off"));
        if (world_.runValueFails) {
            error = world_.runValueFails;
            return false;
        }
        world_.startsWithWindows = on;
        return true;
    }
    void EndLoop(bool clean) override { log.push_back(clean ? "end the loop, cleanly" : "end the loop, hook left"); }

private:
    // The file goes through the real checker, so the findings in the stories are its own words and
    // positions. Nothing is logged here; the callers log what they were asked for. A file that is
    // there but empty goes to the checker too, and just a missing one gets the diagnostic about
    // opening.
    HostCheck Check() const {
        HostCheck check{Path, BindingCheck()};
        if (there_)
            check.check = CheckBindingDocument(file_.data(), file_.data() + file_.size());
        else
            check.check.diagnostics.push_back(FileDiagnostic("the file cannot be opened: No such file or directory"));
        return check;
    }
    // The window's summary and notes, and its list's first line.
    static std::string Shown(const TrayCheckText& text) {
        // The list parts its lines with \r\n. If it has one line there is no \r, find gives npos,
        // and substr then takes the whole list. The full lists are compared in CheckWindowText.
        const std::string first = text.list.substr(0, text.list.find('\r'));
        return text.summary + (text.notes.empty() ? "" : " [" + text.notes + "]") + " / " + first;
    }

    // AddIcon, ErrorBox and SetStartWithWindows change this copy as the story goes on, so it holds
    // the answers still to come and not those the story began with.
    World world_;
    std::string file_;
    bool there_;
    bool open_ = false;
};

// One event of a story, as the edge gives it to the model.
void Deliver(TrayModel& model, LogPort& port, const std::string& event) {
    const std::string command = "command ";
    // The events that save a file change the port's copy first and then tell the model, because
    // the model reads the file back through the port while it handles the change. "the file gets a
    // mistake" changes the copy and tells the model nothing, so the mistake is first seen when
    // something else makes the model take the file.
    if (event == "start") model.Start();
    else if (event == "click the icon") model.IconClicked();
    else if (event == "click the balloon") model.BalloonClicked();
    else if (event == "check again") model.CheckAgain();
    else if (event == "taskbar created") model.TaskbarCreated();
    else if (event == "a second passes") model.IconTimer();
    else if (event == "kbhost --stop") model.StopAsked();
    else if (event == "waiting fails") model.WaitFailed("Invalid handle. (error 6)");
    else if (event == "the session ends") model.SessionEnds();
    else if (event == "twin ends") model.TwinEnded(3);
    else if (event == "folder changes") model.FileChanged();
    else if (event == "save a clean file") { port.Save(CtrlFRight); model.FileChanged(); }
    else if (event == "save a file with a mistake") { port.Save(NoKey); model.FileChanged(); }
    else if (event == "save a file that feeds back") { port.Save(FeedsBack); model.FileChanged(); }
    else if (event == "delete the file") { port.Save(nullptr); model.FileChanged(); }
    else if (event == "the file gets a mistake") port.Save(NoKey);
    else if (event.compare(0, command.size(), command) == 0) {
        const std::string name = event.substr(command.size());
        // An unknown name falls through to 0, which is no command: it is the id of the menu's
        // separators.
        const int id = name == "open-file" ? TrayOpenFile : name == "check" ? TrayCheck : name == "pause" ? TrayPause
                     : name == "resume" ? TrayResume : name == "restart" ? TrayRestart
                     : name == "start-with-windows" ? TrayStartWithWindows : name == "exit" ? TrayExit : 0;
        // This ends Deliver and not the story: the failure is recorded, and Tell goes on to the
        // next event. The same holds for FAIL below, and both need Deliver to return void.
        ASSERT_NE(id, 0) << event;
        model.Command(id);
    } else {
        FAIL() << "no such event: " << event;
    }
}

// The stories fill the members by position, so their order matters. {} for the world is the
// ordinary one: a file without mistakes, and each call succeeds.
struct Story {
    const char* behaviour;
    World world;
    std::vector<std::string> events;
    // The whole log is compared, from the first event on, so a story has to begin with the lines
    // of its start even when it is about something later.
    std::vector<std::string> expected;  // the port's log, after the events
    int status;                         // the exit status, or -1 while kbhostw still runs
};

// Each story gets a port and a model of its own, so nothing carries over from one to the next. The
// port is declared first because the model is built on it, and so it is also destroyed last.
void Tell(const std::vector<Story>& stories) {
    for (const Story& story : stories) {
        LogPort port(story.world);
        TrayModel model(port, Path);
        port.model = &model;
        port.deliver = Deliver;
        for (const std::string& event : story.events) Deliver(model, port, event);
        EXPECT_TRUE(SameLines(story.behaviour, story.expected, port.log));
        // The status is asked for just once the model has stopped. Before that -1 stands in for
        // it, so a story that ends too early and one that goes on too long both fail here.
        EXPECT_EQ(model.stopped() ? model.status() : -1, story.status) << story.behaviour;
    }
}

// What the model says as it installs the hook, and the icon it adds then.
const std::vector<std::string> Installs = {
    "take the file at the start",
    "watch from the file as it is",
    "install the hook",
    "say: hook installed; the module reads its bindings from C:\\keybind\\kbkey.xml",
    "start the twin",
};
// Stopping the timer belongs to each icon that is taken, even where no timer was started: the
// model does it after a first try that works as well as after a retry.
const std::vector<std::string> AddsIcon = {
    "add the icon, remapping",
    "stop the icon timer",
    "say: icon added: \"keybind: remapping (C:\\keybind\\kbkey.xml)\"",
};
// The icon and tooltip of remapping, shown again once the hook is installed.
const std::vector<std::string> Remaps = {
    "change the icon to remapping",
    "say: icon changed: \"keybind: remapping (C:\\keybind\\kbkey.xml)\"",
};
// What the model does as it pauses, once the hooks are removed.
const std::vector<std::string> Paused = {
    "change the icon to paused",
    "say: icon changed: \"keybind: paused\"",
    "say: paused",
};
// This is the order of a removal that works: the twin goes first, then this process's hook, and
// the programs are nudged once the hook is gone. The stories in which the hook stays spell out
// their lines instead, since they have neither "hook removed" nor the nudge.
const std::vector<std::string> Removes = {
    "stop the twin",
    "remove the hook",
    "say: hook removed",
    "nudge the programs",
};

// The stories are put together from shared runs of lines and lines of their own. Where the
// findings of the file come between the first line of Installs and the rest, a story writes that
// first line itself and joins the range from Installs.begin() + 1.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Rows that stop check the exit status beside the log. A hook that is not installed, a hook that
// is not removed and a twin that does not stop cleanly end with 1; leaving by the menu, by kbhost
// --stop or after a failed wait ends with 0 when the removal works.
TEST(TrayModel, StartsRemapsAndExits) {
    const World noFile = With(&World::file, nullptr);
    const World mistakes = With(&World::file, NoKey);
    const World noTwin = With(&World::twinNote,
        "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe");
    const World installFails = With(&World::installFails,
        "Keybind_SetHook could not install the keyboard hook: Access is denied. (error 5)");
    const World refusedTwice = With(&World::iconRefusals, 2);
    // The start makes the first try and 59 passing seconds make the others, 60 refusals in all. At
    // the last one the model stops the timer and shows the box, so one event fewer would leave the
    // timer running and one refusal fewer would let the icon in.
    const World refusedForAMinute = With(&World::iconRefusals, 60);
    // The same failure is told in two ways. At a menu exit it comes as a box; at the end of the
    // session it is a line on the error output, with no box to wait for. Both end the loop with
    // the hook left.
    const World removeFails = With(&World::removeFails, "the keyboard hook could not be removed");
    // The twin's failure does not stop the rest: its error is logged, this process's hook is still
    // removed and the programs nudged, and the box comes after that. The loop then ends as it does
    // with a hook left.
    const World twinStopFails = With(&World::twinStopFails, "kbhost64.exe did not stop within 10 seconds; ended it");
    // The balloon rows also fix an order: what there is to tell about the file or the twin is
    // shown after the icon is in, while its text is printed or said before. Where the hook cannot
    // be installed, neither the twin nor the icon is started.
    Tell({
        {"clean-start-adds-the-icon-and-exit-removes-everything", {}, {"start", "command exit"},
         Join({Installs, AddsIcon,
               {"say: exit"}, Removes,
               {"remove the icon", "say: icon removed", "end the loop, cleanly", "say: stopped"}}),
         0},
        {"mistakes-give-a-balloon-once-the-icon-is-there", mistakes, {"start"},
         Join({{"take the file at the start",
                "print: C:\\keybind\\kbkey.xml:3:42: error: no key named \"NOKEY\"",
                "print: kbhostw: 1 error and 0 warnings in C:\\keybind\\kbkey.xml (\"Check bindings...\" shows them again)"},
               std::vector<std::string>(Installs.begin() + 1, Installs.end()), AddsIcon,
               {"show the balloon, warning",
                "say: balloon: keybind: kbkey.xml has mistakes: 1 error and 0 warnings; the rest of the file is in use. "
                "Click here to see them."}}),
         -1},
        {"no-file-binds-no-keys-and-says-so", noFile, {"start"},
         Join({{"take the file at the start",
                "print: C:\\keybind\\kbkey.xml: error: the file cannot be opened: No such file or directory",
                "print: kbhostw: the module binds no keys: it cannot read C:\\keybind\\kbkey.xml"},
               std::vector<std::string>(Installs.begin() + 1, Installs.end()), AddsIcon,
               {"show the balloon, warning",
                "say: balloon: keybind binds no keys: The module cannot read kbkey.xml. Click here to see why."}}),
         -1},
        {"twin-that-did-not-start-is-noted-in-an-info-balloon", noTwin, {"start"},
         Join({Installs,
               {"say: 64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe"}, AddsIcon,
               {"show the balloon, info",
                "say: balloon: keybind: 64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe"}}),
         -1},
        {"hook-that-cannot-be-installed-stops-kbhostw-with-a-box", installFails, {"start"},
         {"take the file at the start", "watch from the file as it is", "install the hook",
          "box: keybind did not start. | Keybind_SetHook could not install the keyboard hook: Access is denied. (error 5)",
          "end the loop, cleanly", "say: stopped"},
         1},
        {"icon-refused-is-tried-each-second-until-taken", refusedTwice, {"start", "a second passes", "a second passes"},
         Join({Installs, {"icon refused", "start the icon timer", "icon refused"}, AddsIcon}), -1},
        {"icon-refused-for-a-minute-is-given-up-with-a-box", refusedForAMinute,
         Join({{"start"}, std::vector<std::string>(59, "a second passes")}),
         Join({Installs, std::vector<std::string>{"icon refused", "start the icon timer"},
               std::vector<std::string>(59, "icon refused"),
               {"stop the icon timer",
                "box: keybind runs without its icon. | the notification area did not take keybind's icon within 60 "
                "seconds; stop it with \"kbhost --stop\""}}),
         -1},
        {"taskbar-created-adds-the-icon-again", {}, {"start", "taskbar created"},
         Join({Installs, AddsIcon, {"remove the icon"}, AddsIcon}), -1},
        {"kbhost-stop-removes-everything", {}, {"start", "kbhost --stop"},
         Join({Installs, AddsIcon, {"say: asked to stop"}, Removes,
               {"remove the icon", "say: icon removed", "end the loop, cleanly", "say: stopped"}}),
         0},
        {"hook-left-at-exit-keeps-the-mutex-and-fails", removeFails, {"start", "command exit"},
         Join({Installs, AddsIcon,
               {"say: exit", "stop the twin", "remove the hook",
                "box: keybind stopped without removing its keyboard hook. | the keyboard hook could not be removed",
                "remove the icon", "say: icon removed", "end the loop, hook left", "say: stopped"}}),
         1},
        {"twin-that-did-not-stop-cleanly-fails-the-exit", twinStopFails, {"start", "command exit"},
         Join({Installs, AddsIcon,
               {"say: exit", "stop the twin", "error: kbhost64.exe did not stop within 10 seconds; ended it",
                "remove the hook", "say: hook removed", "nudge the programs",
                "box: keybind's host for 64-bit programs did not stop cleanly. | kbhost64.exe did not stop within 10 "
                "seconds; ended it",
                "remove the icon", "say: icon removed", "end the loop, hook left", "say: stopped"}}),
         1},
        {"end-of-the-session-shows-no-box", removeFails, {"start", "the session ends"},
         Join({Installs, AddsIcon,
               {"stop the twin", "remove the hook", "error: the keyboard hook could not be removed", "remove the icon",
                "say: icon removed", "end the loop, hook left", "say: stopped"}}),
         1},
        {"waiting-that-fails-stops-with-a-box", {}, {"start", "waiting fails"},
         Join({Installs, AddsIcon,
               {"box: keybind stops. | waiting for messages failed: Invalid handle. (error 6)"}, Removes,
               {"remove the icon", "say: icon removed", "end the loop, cleanly", "say: stopped"}}),
         0},
    });
}

TEST(TrayModel, PausesResumesAndRestarts) {
    // With this answer pausing and restarting end at their box: the icon keeps showing the
    // remapping state, and the restart does not go on to take the file or install anything.
    const World removeFails = With(&World::removeFails, "the keyboard hook could not be removed");
    // A restart is a removal and a start in one: the icon shows paused in between, but "say:
    // paused" belongs to the pause command. From the paused state there is nothing to remove, so a
    // restart gives the same lines as a resume. It takes the file by the rule of the start, so one
    // with a mistake is put to use, where saving the same file would leave the old bindings in
    // place.
    Tell({
        {"pause-removes-the-hooks-and-shows-paused", {}, {"start", "command pause"},
         Join({Installs, AddsIcon, Removes, Paused}),
         -1},
        {"pause-while-paused-does-nothing", {}, {"start", "command pause", "command pause"},
         Join({Installs, AddsIcon, Removes, Paused}),
         -1},
        {"resume-checks-the-file-and-installs-again", {}, {"start", "command pause", "command resume"},
         Join({Installs, AddsIcon, Removes, Paused, Installs, Remaps}),
         -1},
        {"resume-while-remapping-does-nothing", {}, {"start", "command resume"}, Join({Installs, AddsIcon}), -1},
        {"pause-that-cannot-remove-the-hook-says-so-and-stays", removeFails, {"start", "command pause"},
         Join({Installs, AddsIcon,
               {"stop the twin", "remove the hook",
                "box: keybind could not pause. | the keyboard hook could not be removed"}}),
         -1},
        {"restart-removes-and-installs-with-the-file-as-it-is-now", {}, {"start", "command restart"},
         Join({Installs, AddsIcon, Removes,
               {"change the icon to paused", "say: icon changed: \"keybind: paused\""}, Installs,
               Remaps}),
         -1},
        {"restart-takes-the-file-as-it-is-now-and-shows-its-counts", {},
         {"start", "the file gets a mistake", "command restart"},
         Join({Installs, AddsIcon, Removes,
               {"change the icon to paused", "say: icon changed: \"keybind: paused\"", "take the file at the start",
                "print: C:\\keybind\\kbkey.xml:3:42: error: no key named \"NOKEY\"",
                "print: kbhostw: 1 error and 0 warnings in C:\\keybind\\kbkey.xml (\"Check bindings...\" shows them "
                "again)"},
               std::vector<std::string>(Installs.begin() + 1, Installs.end()),
               {"change the icon to remapping",
                "say: icon changed: \"keybind: remapping (C:\\keybind\\kbkey.xml)\"", "show the balloon, warning",
                "say: balloon: keybind: kbkey.xml has mistakes: 1 error and 0 warnings; the rest of the file is in use. "
                "Click here to see them."}}),
         -1},
        {"restart-while-paused-installs", {}, {"start", "command pause", "command restart"},
         Join({Installs, AddsIcon, Removes, Paused, Installs, Remaps}),
         -1},
        {"restart-that-cannot-remove-the-hook-installs-nothing", removeFails, {"start", "command restart"},
         Join({Installs, AddsIcon,
               {"stop the twin", "remove the hook",
                "box: keybind could not restart the bindings. | the keyboard hook could not be removed"}}),
         -1},
    });
}

TEST(TrayModel, TakesASavedFile) {
    // One failure, two weights. At the start it is an error line, and the hook is installed all
    // the same; after a save it is a box, as someone has just changed the file and the change did
    // not arrive.
    const World publishFails = With(&World::publishFails,
        "cannot publish the bindings to the programs: Access is denied. (error 5)");
    // The save reaches the model, but the port answers that the file is still changing, so the
    // model must not take it yet. The log stays at the lines of the start.
    const World unsettled = With(&World::settled, false);
    const World feedsBack = With(&World::file, FeedsBack);
    // The lines of a start with a file that feeds back: no hook and no twin, the check window
    // opened before the icon is added, and the icon paused. The row about restarting reuses the
    // first five, up to "not installing the hook", so a line put in or taken out among them has to
    // be matched in its begin() + 5.
    const std::vector<std::string> refused = {
        "take the file at the start",
        "print: C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" again, "
        "which the module would repeat without end",
        "print: kbhostw: 1 error and 0 warnings in C:\\keybind\\kbkey.xml (\"Check bindings...\" shows them again)",
        "watch from the file as it is",
        "say: not installing the hook: a binding in C:\\keybind\\kbkey.xml feeds back into its own trigger, and the "
        "module would repeat its keys without end; fix the file and save it (or choose \"Restart bindings\")",
        "check window: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; 2 bindings in 1 mode are in use. [The hook is not "
        "installed: a binding feeds back into its own trigger, and the module would repeat its keys without end. Fix "
        "the file and save it, or choose Restart bindings in keybind's menu.] / C:\\keybind\\kbkey.xml:4:37: error: "
        "\"RIGHT\" feeds back into itself: its keys press \"RIGHT\" again, which the module would repeat without end",
        "add the icon, paused",
        "stop the icon timer",
        "say: icon added: \"keybind: not remapping: a binding in kbkey.xml feeds back into itself\"",
    };
    // A held-back save leaves the icon and the hook as they are and gives a balloon with the
    // reason. In the mended row the check window is refreshed twice: first with the new findings
    // while the note about the missing hook still holds, then without the note once the hook is
    // in. That save also installs the hook, which the refused start had left out.
    Tell({
        {"clean-file-applies-and-the-tooltip-shows-again", {}, {"start", "save a clean file"},
         Join({Installs, AddsIcon,
               {"take the saved file",
                "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use",
                "change the icon to remapping",
                "say: icon changed: \"keybind: remapping (C:\\keybind\\kbkey.xml)\""}}),
         -1},
        {"file-with-a-mistake-is-not-applied-and-a-balloon-says-so", {}, {"start", "save a file with a mistake"},
         Join({Installs, AddsIcon,
               {"take the saved file",
                "say: not applied: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; the bindings in use stay as they "
                "were",
                "show the balloon, warning",
                "say: balloon: keybind: the saved kbkey.xml was not applied: 1 error and 0 warnings; the bindings in "
                "use stay as they were. Click here to see why."}}),
         -1},
        {"deleted-file-is-not-applied", {}, {"start", "delete the file"},
         Join({Installs, AddsIcon,
               {"take the saved file",
                "say: not applied: the module cannot read C:\\keybind\\kbkey.xml; the bindings in use stay as they were",
                "show the balloon, warning",
                "say: balloon: keybind: the saved kbkey.xml was not applied: The module cannot read the file; the "
                "bindings in use stay as they were. Click here to see why."}}),
         -1},
        {"file-that-feeds-back-is-not-applied", {}, {"start", "save a file that feeds back"},
         Join({Installs, AddsIcon,
               {"take the saved file",
                "say: not applied: a binding in C:\\keybind\\kbkey.xml feeds back into its own trigger; the bindings in "
                "use stay as they were",
                "show the balloon, warning",
                "say: balloon: keybind: the saved kbkey.xml was not applied: A binding feeds back into its own trigger; "
                "the bindings in use stay as they were. Click here to see why."}}),
         -1},
        {"file-that-cannot-be-published-gives-a-box", publishFails, {"start", "save a clean file"},
         Join({{"take the file at the start",
                "error: cannot publish the bindings to the programs: Access is denied. (error 5)"},
               std::vector<std::string>(Installs.begin() + 1, Installs.end()), AddsIcon,
               {"take the saved file",
                "box: keybind could not apply the saved binding file. | cannot publish the bindings to the programs: "
                "Access is denied. (error 5)"}}),
         -1},
        {"file-that-has-not-settled-waits", unsettled, {"start", "save a clean file"}, Join({Installs, AddsIcon}), -1},
        {"file-that-feeds-back-at-the-start-is-refused-and-mended-installs", feedsBack,
         {"start", "save a clean file"},
         Join({refused,
               {"take the saved file",
                "check window again: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. [The hook "
                "is not installed: a binding feeds back into its own trigger, and the module would repeat its keys "
                "without end. Fix the file and save it, or choose Restart bindings in keybind's menu.] / mode 1 "
                "cls=\"Edit\"",
                "say: applied C:\\keybind\\kbkey.xml: 1 binding in 1 mode is in use", "install the hook",
                "say: hook installed; the module reads its bindings from C:\\keybind\\kbkey.xml", "start the twin",
                "change the icon to remapping",
                "say: icon changed: \"keybind: remapping (C:\\keybind\\kbkey.xml)\"",
                "check window again: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\""}}),
         -1},
        {"file-that-feeds-back-is-refused-again-at-restart", feedsBack, {"start", "command restart"},
         Join({refused, std::vector<std::string>(refused.begin(), refused.begin() + 5),
               {"change the icon to paused",
                "say: icon changed: \"keybind: not remapping: a binding in kbkey.xml feeds back into itself\"",
                "check window: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; 2 bindings in 1 mode are in use. [The hook is "
                "not installed: a binding feeds back into its own trigger, and the module would repeat its keys "
                "without end. Fix the file and save it, or choose Restart bindings in keybind's menu.] / "
                "C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" "
                "again, which the module would repeat without end"}}),
         -1},
    });
}

TEST(TrayModel, AnswersTheMenuTheBalloonAndTheTwin) {
    const World startsWithWindows = With(&World::startsWithWindows, true);
    const World runValueFails = With(&World::runValueFails,
        "cannot write the value keybind: Access is denied. (error 5)");
    const World editorFails = With(&World::editorFails, "cannot open C:\\keybind\\kbkey.xml in an editor");
    // With sets one answer, and this story needs two: the editor's failure opens the box, and the
    // pause comes while it is open. Its log is the same as that of the failing editor alone, which
    // shows that the pause was dropped; a pause that got through would add "stop the twin" and
    // what follows it.
    World boxThenPause;
    boxThenPause.editorFails = "cannot open C:\\keybind\\kbkey.xml in an editor";
    boxThenPause.duringBox = "command pause";
    const World mistakes = With(&World::file, NoKey);
    // A click on the balloon checks the file afresh and does not show the findings of the start
    // again, so the log has "check the file" before the window. The 3 in the twin's texts is the
    // exit status that Deliver passes. At exit the check window is closed after the icon is
    // removed and before the loop ends.
    Tell({
        {"menu-shows-pause-and-the-file-while-remapping", {}, {"start", "click the icon"},
         Join({Installs, AddsIcon,
               {"menu: | C:\\keybind\\kbkey.xml | &Check bindings... | - | &Pause | Re&start bindings | - | Start with "
                "&Windows | - | E&xit"}}),
         -1},
        {"menu-shows-resume-while-paused-and-the-run-value-checked", startsWithWindows,
         {"start", "command pause", "click the icon"},
         Join({Installs, AddsIcon, Removes,
               {"change the icon to paused", "say: icon changed: \"keybind: paused\"", "say: paused",
                "menu: | C:\\keybind\\kbkey.xml | &Check bindings... | - | &Resume | Re&start bindings | - | [x] Start "
                "with &Windows | - | E&xit"}}),
         -1},
        {"start-with-windows-turns-the-run-value-on-and-off", {},
         {"start", "command start-with-windows", "command start-with-windows"},
         Join({Installs, AddsIcon,
               {"write the Run value on", "say: starts with Windows", "write the Run value off",
                "say: does not start with Windows"}}),
         -1},
        {"run-value-that-cannot-be-written-gives-a-box", runValueFails, {"start", "command start-with-windows"},
         Join({Installs, AddsIcon,
               {"write the Run value on",
                "box: keybind could not change Start with Windows. | cannot write the value keybind: Access is denied. "
                "(error 5)"}}),
         -1},
        {"open-file-opens-the-editor", {}, {"start", "command open-file"},
         Join({Installs, AddsIcon, {"open the file in the editor"}}), -1},
        {"editor-that-cannot-open-gives-a-box", editorFails, {"start", "command open-file"},
         Join({Installs, AddsIcon,
               {"open the file in the editor",
                "box: keybind could not open the binding file. | cannot open C:\\keybind\\kbkey.xml in an editor"}}),
         -1},
        {"command-that-comes-while-a-box-is-open-is-dropped", boxThenPause, {"start", "command open-file"},
         Join({Installs, AddsIcon,
               {"open the file in the editor",
                "box: keybind could not open the binding file. | cannot open C:\\keybind\\kbkey.xml in an editor"}}),
         -1},
        {"check-bindings-opens-the-check-window-and-check-again-refreshes-it", {},
         {"start", "command check", "check again"},
         Join({Installs, AddsIcon,
               {"check the file",
                "check window: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\"",
                "check the file",
                "check window again: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\""}}),
         -1},
        {"balloon-click-opens-the-check-window-on-the-file-as-it-is", mistakes, {"start", "click the balloon"},
         Join({{"take the file at the start",
                "print: C:\\keybind\\kbkey.xml:3:42: error: no key named \"NOKEY\"",
                "print: kbhostw: 1 error and 0 warnings in C:\\keybind\\kbkey.xml (\"Check bindings...\" shows them again)"},
               std::vector<std::string>(Installs.begin() + 1, Installs.end()), AddsIcon,
               {"show the balloon, warning",
                "say: balloon: keybind: kbkey.xml has mistakes: 1 error and 0 warnings; the rest of the file is in use. "
                "Click here to see them.",
                "check the file",
                "check window: 1 error and 0 warnings in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. / "
                "C:\\keybind\\kbkey.xml:3:42: error: no key named \"NOKEY\""}}),
         -1},
        {"twin-that-ends-is-noted-in-a-balloon-and-the-check-window", {}, {"start", "twin ends", "command check"},
         Join({Installs, AddsIcon,
               {"say: 64-bit programs are no longer remapped: kbhost64.exe ended with exit status 3",
                "show the balloon, warning",
                "say: balloon: keybind: 64-bit programs are no longer remapped: kbhost64.exe ended with exit status 3. "
                "Choose Restart bindings to start it again.",
                "check the file",
                "check window: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. [64-bit "
                "programs are no longer remapped: kbhost64.exe ended with exit status 3] / mode 1 cls=\"Edit\""}}),
         -1},
        {"exit-closes-the-check-window", {}, {"start", "command check", "command exit"},
         Join({Installs, AddsIcon,
               {"check the file",
                "check window: No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use. / mode 1 "
                "cls=\"Edit\"",
                "say: exit"},
               Removes,
               {"remove the icon", "say: icon removed", "close the check window", "end the loop, cleanly",
                "say: stopped"}}),
         0},
    });
}

// The check window's texts in full: the summary, the host's notes in each state, and the list of
// the findings over the modes and bindings, a blank line between the two.
TEST(TrayModel, CheckWindowText) {
    // The notes come from the state that the world and the events bring the model into; the
    // summary and the list come from the file that is checked. The two are set apart so that a row
    // can pair any state with any file.
    struct Case {
        const char* behaviour;
        World world;
        std::vector<std::string> events;  // before the check
        const char* file;                 // checked; null: none
        TrayCheckText expected;
    };
    const char* const Mixed =
        "<keybind>\n  <mode cls=\"Edit\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
        "    <command type=\"keyseq\" trigger=\"C-x\">ENTER</command>\n"
        "    <command type=\"keyseq\" trigger=\"C-f\">LEFT</command>\n  </mode>\n</keybind>\n";
    // The second mode gives its bindings replace="yes", and the one with replace="no" goes against
    // it, so two of its three lines end in "replaces". S-M-F4 is listed as M-S-F4. The width of
    // the trigger column is shared by both modes: M-S-F4 takes six characters and two spaces, so
    // C-k in mode 1 is followed by five.
    const char* const TwoModes =
        "<keybind>\n  <mode cls=\"Edit\" topcls=\"Notepad\">\n"
        "    <command type=\"keyseq\" trigger=\"C-k\">S-END DELETE</command>\n  </mode>\n"
        "  <mode cls=\"Edit\" replace=\"yes\">\n    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
        "    <command type=\"keyseq\" trigger=\"S-M-F4\" replace=\"no\">C-END</command>\n"
        "    <command type=\"keyseq\" trigger=\"C-w\"></command>\n  </mode>\n</keybind>\n";
    const World noTwin = With(&World::twinNote,
        "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe");
    const World feedsBack = With(&World::file, FeedsBack);
    // The findings come first, then an empty line, then the modes; with no findings the list
    // begins at the modes, and with an unread file it ends after the finding. The lines are parted
    // by \r\n, with none after the last.
    const Case cases[] = {
        {"mistakes-then-the-bindings-with-their-notes", {}, {"start"}, Mixed,
         {"1 error and 1 warning in C:\\keybind\\kbkey.xml; 2 bindings in 1 mode are in use.", "",
          "C:\\keybind\\kbkey.xml:4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?\r\n"
          "C:\\keybind\\kbkey.xml:5:37: warning: \"C-f\" is already bound in this mode at line 3: this later binding, "
          "at line 5, replaces it\r\n\r\n"
          "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT  (never fires: the binding at line 5 replaces it)\r\n"
          "  C-x    (no key)\r\n  C-f    LEFT"}},
        {"clean-file-lists-every-binding", {}, {"start"}, TwoModes,
         {"No mistakes in C:\\keybind\\kbkey.xml; 4 bindings in 2 modes are in use.", "",
          "mode 1 cls=\"Edit\" topcls=\"Notepad\"\r\n  C-k     S-END DELETE\r\nmode 2 cls=\"Edit\"\r\n"
          "  C-f     RIGHT  replaces\r\n  M-S-F4  C-END\r\n  C-w     (no keys)  replaces"}},
        {"unread-file-says-the-module-binds-no-keys", {}, {"start"}, nullptr,
         {"The module binds no keys: it cannot read C:\\keybind\\kbkey.xml.", "",
          "C:\\keybind\\kbkey.xml: error: the file cannot be opened: No such file or directory"}},
        {"paused-says-how-to-remap-again", {}, {"start", "command pause"}, CtrlFRight,
         {"No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use.",
          "keybind is paused: choose Resume in its menu to remap again.", "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT"}},
        {"refused-says-why-the-hook-is-not-installed", feedsBack, {"start"}, FeedsBack,
         {"1 error and 0 warnings in C:\\keybind\\kbkey.xml; 2 bindings in 1 mode are in use.",
          "The hook is not installed: a binding feeds back into its own trigger, and the module would repeat its keys "
          "without end. Fix the file and save it, or choose Restart bindings in keybind's menu.",
          "C:\\keybind\\kbkey.xml:4:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" again, which "
          "the module would repeat without end\r\n\r\nmode 1 cls=\"Edit\"\r\n  C-b    RIGHT\r\n  RIGHT  RIGHT"}},
        {"mended-file-shows-its-bindings-and-no-note", feedsBack, {"start", "save a clean file"}, CtrlFRight,
         {"No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use.", "",
          "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT"}},
        {"remapping-without-the-twin-says-so", noTwin, {"start"}, CtrlFRight,
         {"No mistakes in C:\\keybind\\kbkey.xml; 1 binding in 1 mode is in use.",
          "64-bit programs will not be remapped: cannot find C:\\keybind\\kbhost64.exe",
          "mode 1 cls=\"Edit\"\r\n  C-f    RIGHT"}},
    };
    for (const Case& c : cases) {
        // The port's pointers to the model and to Deliver stay null here. They serve the events
        // that come during a box, and no row asks for one.
        LogPort port(c.world);
        TrayModel model(port, Path);
        for (const std::string& event : c.events) Deliver(model, port, event);
        // The check is built from the row's file and not from the port's, in the way the port
        // builds its own. The two may differ: the unread row starts with an ordinary file and
        // checks a missing one.
        HostCheck check{Path, BindingCheck()};
        // The checker takes a begin and an end pointer, and the length leaves out the closing
        // zero, so that byte is not read as part of the document.
        if (c.file)
            check.check = CheckBindingDocument(c.file, c.file + std::char_traits<char>::length(c.file));
        else
            check.check.diagnostics.push_back(FileDiagnostic("the file cannot be opened: No such file or directory"));
        // The text is asked for directly, with no window involved, so the list is compared whole
        // here and not by its first line as in the stories.
        const TrayCheckText text = model.CheckWindowText(check);
        EXPECT_EQ(text.summary, c.expected.summary) << c.behaviour;
        EXPECT_EQ(text.notes, c.expected.notes) << c.behaviour;
        EXPECT_EQ(text.list, c.expected.list) << c.behaviour;
    }
}

// count copies of piece.
std::string Repeat(const std::string& piece, size_t count) {
    // A count of 0 gives the empty text. A piece may be more than one byte long: Repeat(Hyo, 60)
    // is 120 bytes.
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

// These are 20 bytes, and the closing parenthesis makes 21, which leaves 106 of the 127 bytes of a
// full tip for the path. The paths of 106 and 107 bytes in the rows lie on the two sides of that
// limit.
const char RemappingHead[] = "keybind: remapping (";

// A path that is too long keeps its end, since the file's name is there, and loses its start to
// three dots. Of the 106 bytes for the path the dots take 3, so 103 remain: a path of 107 loses
// its first 4, and one of 300 is kept from byte 197 on.
TEST(TrayTip, SaysTheStateAndNamesTheFileWithinTheShellsRoom) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        TrayState state;
        std::string path;
        std::string expected;
    };
    // The parentheses around "..." + path matter: they make a std::string first, where
    // RemappingHead + "..." would add two pointers and not compile. DoubleBytePath is 133 bytes,
    // so the cut falls at 30. Its lead bytes are at 3, 5, 7 and so on, which makes byte 30 a
    // second byte. On 1252 the text is cut there; on 932 it begins at 31, and the tip is one byte
    // shorter.
    const Case cases[] = {
        {"short-path-whole", 1252, TrayState::Remapping, "C:\\keybind\\kbkey.xml",
         "keybind: remapping (C:\\keybind\\kbkey.xml)"},
        {"path-that-fills-the-127-bytes-whole", 1252, TrayState::Remapping, PathOfLength(106),
         RemappingHead + PathOfLength(106) + ")"},
        {"one-byte-more-is-shortened-at-its-start", 1252, TrayState::Remapping, PathOfLength(107),
         RemappingHead + ("..." + PathOfLength(107).substr(4)) + ")"},
        {"long-path-keeps-its-end-and-the-file-name", 1252, TrayState::Remapping, PathOfLength(300),
         RemappingHead + ("..." + PathOfLength(300).substr(300 - 103)) + ")"},
        {"single-byte-code-page-cuts-at-the-byte", 1252, TrayState::Remapping, DoubleBytePath,
         RemappingHead + ("..." + DoubleBytePath.substr(30)) + ")"},
        {"double-byte-character-at-the-cut-is-left-out-whole", 932, TrayState::Remapping, DoubleBytePath,
         RemappingHead + ("..." + DoubleBytePath.substr(31)) + ")"},
        {"paused-names-no-file", 1252, TrayState::Paused, PathOfLength(300), "keybind: paused"},
        {"refused-says-why", 1252, TrayState::Refused, "C:\\keybind\\kbkey.xml",
         "keybind: not remapping: a binding in kbkey.xml feeds back into itself"},
    };
    for (const Case& c : cases) {
        // The rows mix 1252 and 932, and where the path is cut depends on the page, so it is set
        // anew for each row. If setting it fails the test ends, since the texts of that row would
        // mean nothing.
        StartFreshProcess();
        ASSERT_TRUE(UseCodePage(c.codePage));
        const std::string tip = TrayTip(c.state, c.path);
        EXPECT_EQ(tip, c.expected) << c.behaviour;
        // The room is checked apart from the text, so that an expected string written too long
        // fails as well. It is a limit that the tip itself may reach.
        EXPECT_LE(tip.size(), TrayTipRoom) << c.behaviour;
    }
}

// Here the limit is the size of the field with its closing zero, so a field of 64 holds 63 bytes.
// A longer text keeps its first 60 and gets three dots. This is the opposite end from the
// tooltip's path: the text's beginning is what stays.
TEST(FitText, CutsAtTheEndAtACharactersBoundary) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        std::string text;
        size_t limit;
        std::string expected;
    };
    // In the last two rows the text is an "a" and 40 characters of two bytes, 81 bytes in all. Its
    // first 60 are the "a", 29 whole characters and the lead byte of the next. On 1252 that \x95
    // is a character like any other and stays, for 63 bytes with the dots; on 932 it is half a
    // character and goes, for 62.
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
        // Less than the limit and not equal to it, unlike the check of the tooltip: the byte left
        // over is for the closing zero.
        EXPECT_LT(fitted.size(), c.limit) << c.behaviour;
    }
}

}  // namespace
