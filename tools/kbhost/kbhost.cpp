// kbhost: loads keybind.dll from its own folder, installs its keyboard hook for the whole desktop
// and holds it, pumping messages, until it is told to stop.
//
//   kbhost          checks kbkey.xml beside the module, installs the hook, runs until stopped
//   kbhost --stop   stops the kbhost (or kbhostw) that runs in this session, from any other prompt
//   kbhost --version
//   kbhost --help
//
// It stops on Ctrl+C, Ctrl+Break, the closing of its console, logoff and shutdown, and on
// kbhost --stop, which sets the running instance's stop event. A mutex keeps it to one instance
// per session. A 64-bit build of the same source is kbhost64.exe, holding keybind64.dll under
// object names of its own, so that the two can run side by side. On 64-bit Windows kbhost.exe
// starts kbhost64.exe from its own folder as its twin and stops it when it stops (twin.h);
// kbhost --stop stops both. kbhostw.exe is the same host in the notification area (tray_host.h);
// it takes kbhost's mutex and stop event, so the two exclude each other and kbhost --stop stops it.
#include "platform/win32.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/host_edge.h"
#include "tools/kbhost/host_output.h"
#include "tools/kbhost/twin.h"

#include "keybind_version.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const HostFlavour& Flavour = sizeof(void*) == 8 ? Flavour64 : Flavour32;

// How long kbhost --stop waits for the running instance to end.
const DWORD StopWaitMs = 10000;
// How often a twin looks at its module's count of skipped calls.
const DWORD SkipLookMs = 2000;

// How long the console handler holds off the end of the process while the hook is removed.
const DWORD CloseWaitMs = 4000;

const char Help[] =
    "usage: kbhost          install keybind.dll's keyboard hook and hold it until stopped\n"
    "       kbhost --stop   stop the kbhost (or kbhostw) that runs in this session\n"
    "       kbhost --version\n"
    "       kbhost --help\n"
    "\n"
    "kbhost loads keybind.dll from its own folder, checks kbkey.xml beside it as \"kbkey check\"\n"
    "does and prints what it finds, installs the hook and keeps running. Ctrl+C, Ctrl+Break,\n"
    "closing its console, or \"kbhost --stop\" from another prompt removes the hook and ends it.\n"
    "One kbhost runs at a time in a session. It does not install the hook while a binding in\n"
    "kbkey.xml feeds back into its own trigger, which would repeat keys without end.\n"
    "While it runs it watches kbkey.xml: a saved file is checked again and, without errors,\n"
    "applies in every program at its next key press (\"applied ...\"); with errors it is\n"
    "reported and the bindings in use stay as they were (\"not applied: ...\").\n"
    "On 64-bit Windows kbhost also runs kbhost64.exe from its folder, which holds keybind64.dll's\n"
    "hook for 64-bit programs, and stops it when it stops; \"kbhost --stop\" stops both.\n"
    "kbhostw.exe is the same host without a console, in the notification area.\n"
    "\n"
    "Exit status: 0 stopped cleanly, 1 a failure (printed), 2 a usage error.\n";

void Say(const std::string& line) { HostSay(Flavour.program, line); }

// An error on standard error; the exit status that it makes.
int Error(const std::string& what) {
    HostError(Flavour.program, what);
    return 1;
}

int Fail(const std::string& what, DWORD error) { return Error(what + ": " + SystemMessage(error)); }

// The events that the console handler works with: set stop to end the pump; wait for done before
// letting Windows end the process.
HANDLE StopEvent = nullptr;
HANDLE DoneEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    SetEvent(StopEvent);
    // After these three Windows ends the process as soon as the handler returns: hold it off until
    // the hook has been removed.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(DoneEvent, CloseWaitMs);
    return TRUE;
}

// kbhost64 as the twin of a kbhost (twin.h): it installs keybind64.dll's hook, tells the kbhost
// that started it, and passes the news of what that kbhost publishes on to its module, until it is
// stopped or that kbhost ends. It decides nothing about the binding file.
int RunTwin(const TwinArgs& twin, HostSession& session) {
    std::string error;
    HostModule module;
    if (!module.Load(Flavour, error)) return Error(error);
    HostBindings bindings;
    if (!bindings.Open(module, false, error)) return Error(error);
    if (!module.Install(error)) return Error(error);
    Say("hook installed for 64-bit programs");
    SetEvent(twin.ready);
    // Calls of the hook for processes of the other bitness are marshalled to this thread, and
    // those processes wait while it takes none.
    HANDLE handles[3] = {session.stop(), twin.parent, bindings.published()};
    bool pumped = true;
    bool skipsSaid = false;
    for (bool running = true; running;) {
        // 64-bit programs whose own hook was skipped: said once, as the host says it of its own.
        const int skipped = skipsSaid ? 0 : module.SkippedCalls();
        if (skipped > 0) {
            skipsSaid = true;
            Say(NotReachedText("64-bit", skipped, "restart kbhost, or choose Restart bindings in kbhostw's menu,"));
        }
        const DWORD woken =
            MsgWaitForMultipleObjects(3, handles, FALSE, skipsSaid ? INFINITE : SkipLookMs, QS_ALLINPUT);
        if (woken == WAIT_TIMEOUT) continue;
        if (woken == WAIT_OBJECT_0 || woken == WAIT_OBJECT_0 + 1) break;
        if (woken == WAIT_OBJECT_0 + 2) {
            bindings.PassOn();
        } else if (woken == WAIT_OBJECT_0 + 3) {
            MSG msg;
            while (running && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                running = msg.message != WM_QUIT;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            // A twin given handles that are none: the run ends as a failure, once the hook is removed.
            Fail("waiting for messages failed", GetLastError());
            pumped = false;
            break;
        }
    }
    const bool removed = module.Remove(error);
    if (removed)
        Say("hook removed");
    else
        Error(error);
    if (removed) session.Release();
    Say("stopped");
    return removed && pumped ? 0 : 1;
}

// The host in a console: the host model (host_model.h) over the shared edge (host_edge.h), which
// writes lines where kbhostw draws. Takes messages until the model has stopped; the stop event
// (Ctrl+C, kbhost --stop), the binding file's folder, the workers and the twin are waited for too.
int RunHost() {
    HostEdge edge(Flavour.program, "kbhost.exe", 0);
    std::string error;
    if (!edge.Open(Flavour, error)) return Error(error);
    StopEvent = edge.stop();
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) return Fail("cannot watch for Ctrl+C", GetLastError());
    HostModel model(edge, ConsoleFront, edge.bindingPath());
    edge.Drive(model);
    while (!edge.stopped()) edge.PumpOnce();
    SetEvent(DoneEvent);
    return edge.status();
}

// twin: how this kbhost64 was started as the twin of a kbhost (twin.h), null when it was not.
int Run(const TwinArgs* twin) {
    UniqueHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (done.get() == nullptr) return Fail("cannot create an event", GetLastError());
    DoneEvent = done.get();
    if (twin == nullptr) return RunHost();
    HostSession session;
    std::string error;
    if (!session.Open(Flavour, error)) return Error(error);
    StopEvent = session.stop();
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) return Fail("cannot watch for Ctrl+C", GetLastError());
    const int status = RunTwin(*twin, session);
    SetEvent(DoneEvent);
    return status;
}

int Stop(const HostFlavour& flavour) {
    UniqueHandle running(OpenMutexA(SYNCHRONIZE, FALSE, flavour.runningName));
    UniqueHandle stop(OpenEventA(EVENT_MODIFY_STATE, FALSE, flavour.stopName));
    if (stop.get() == nullptr) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return Error(std::string("no ") + flavour.program + " is running in this session");
        return Fail(std::string("cannot reach the running ") + flavour.program, error);
    }
    if (!SetEvent(stop.get())) return Fail(std::string("cannot stop the running ") + flavour.program, GetLastError());
    if (running.get() == nullptr) {
        Say(std::string("asked the running ") + flavour.program + " to stop");
        return 0;
    }
    switch (WaitForSingleObject(running.get(), StopWaitMs)) {
    case WAIT_OBJECT_0:
        ReleaseMutex(running.get());
        Say(std::string("the running ") + flavour.program + " has removed the hook and stopped");
        return 0;
    case WAIT_ABANDONED:
        ReleaseMutex(running.get());
        return Error(std::string("the running ") + flavour.program +
                     " has ended without removing the keyboard hook (its own output says why)");
    case WAIT_TIMEOUT:
        return Error(std::string("asked the running ") + flavour.program + " to stop, but it has not stopped within " +
                     std::to_string(StopWaitMs / 1000) + " seconds");
    default:
        return Fail(std::string("cannot wait for the running ") + flavour.program, GetLastError());
    }
}

// Whether an instance of that flavour runs in this session: its stop event exists.
bool Running(const HostFlavour& flavour) {
    UniqueHandle stop(OpenEventA(SYNCHRONIZE, FALSE, flavour.stopName));
    return stop.get() != nullptr;
}

// kbhost --stop: stops the running kbhost, which stops its twin first, and a kbhost64 that runs on
// its own (or is left after its kbhost).
int StopAll() {
    int status = -1;
    for (const HostFlavour* flavour : {&Flavour32, &Flavour64}) {
        if (!Running(*flavour)) continue;
        // kbhostw takes kbhost's objects; the messages then name it.
        const int stopped = Stop(flavour == &Flavour32 && TrayHostRunning() ? FlavourTray : *flavour);
        if (stopped > status) status = stopped;
    }
    return status >= 0 ? status : Error("no kbhost is running in this session");
}

// The lines are written by a thread of their own: what is still queued when the host ends is
// written before the process ends, unless its output is stuck (a pipe nobody reads).
const DWORD FlushWaitMs = 2000;

int Ran(int status) {
    HostFlushOutput(FlushWaitMs);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return Ran(Run(nullptr));
    TwinArgs twin;
    if (ParseTwinArgs(argc, argv, twin)) return Ran(Run(&twin));
    if (argc == 2 && std::strcmp(argv[1], "--stop") == 0) return Ran(StopAll());
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", Flavour.program, KB_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Help, stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: unknown arguments\n%s", Flavour.program, Help);
    return 2;
}
