// kbhost: loads keybind.dll from its own folder, installs its keyboard hook for the whole desktop
// and holds it, pumping messages, until it is told to stop.
//
//   kbhost          checks kbkey.xml beside the module, installs the hook, runs until stopped
//   kbhost --stop   stops the kbhost that runs in this session, from any other prompt
//   kbhost --help
//
// It stops on Ctrl+C, Ctrl+Break, the closing of its console, logoff and shutdown, and on
// kbhost --stop, which sets the running instance's stop event. A mutex keeps it to one instance
// per session. A 64-bit build of the same source is kbhost64.exe, holding keybind64.dll under
// object names of its own, so that the two can run side by side. On 64-bit Windows kbhost.exe
// starts kbhost64.exe from its own folder as its twin and stops it when it stops (twin.h);
// kbhost --stop stops both.
#include "tools/common/win_util.h"
#include "platform/win32.h"
#include "tools/kbhost/twin.h"
#include "tools/check/binding_check.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What this build hosts, and the session-wide names of its objects ("Local\" is the session's
// own namespace: the hook is the desktop's, so one host per session is what makes sense).
struct HostFlavour {
    const char* program;
    const char* module;
    const char* runningName;  // mutex, owned while an instance runs
    const char* stopName;     // event, set to stop it
};

const HostFlavour Flavour32 = {"kbhost", "keybind.dll", "Local\\keybind.kbhost.running", "Local\\keybind.kbhost.stop"};
const HostFlavour Flavour64 = {"kbhost64", "keybind64.dll", "Local\\keybind.kbhost64.running",
                               "Local\\keybind.kbhost64.stop"};
const HostFlavour& Flavour = sizeof(void*) == 8 ? Flavour64 : Flavour32;

// How often a failed Keybind_FreeHook is tried, in all.
const int FreeHookAttempts = 5;
// How long kbhost --stop waits for the running instance to end.
const DWORD StopWaitMs = 10000;
// How long the console handler holds off the end of the process while the hook is removed.
const DWORD CloseWaitMs = 4000;

const char Help[] =
    "usage: kbhost          install keybind.dll's keyboard hook and hold it until stopped\n"
    "       kbhost --stop   stop the kbhost that runs in this session\n"
    "       kbhost --help\n"
    "\n"
    "kbhost loads keybind.dll from its own folder, checks kbkey.xml beside it as \"kbkey check\"\n"
    "does and prints what it finds, installs the hook and keeps running. Ctrl+C, Ctrl+Break,\n"
    "closing its console, or \"kbhost --stop\" from another prompt removes the hook and ends it.\n"
    "One kbhost runs at a time in a session. It does not install the hook while a binding in\n"
    "kbkey.xml feeds back into its own trigger, which would repeat keys without end.\n"
    "On 64-bit Windows kbhost also runs kbhost64.exe from its folder, which holds keybind64.dll's\n"
    "hook for 64-bit programs, and stops it when it stops; \"kbhost --stop\" stops both.\n"
    "\n"
    "Exit status: 0 stopped cleanly, 1 a failure (printed), 2 a usage error.\n";

// One line on standard output, at once: a console shows it, and a log that is polled sees it.
void Say(const std::string& line) {
    std::printf("%s: %s\n", Flavour.program, line.c_str());
    std::fflush(stdout);
}

int Error(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: error: %s\n", Flavour.program, what.c_str());
    std::fflush(stderr);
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

// The binding file that the loaded module reads: "kbkey.xml" in the module's own folder.
bool BindingFileOf(HMODULE module, char (&path)[MAX_PATH]) { return PathBesideModule(module, "kbkey.xml", path); }

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Checks the binding file as kbkey check does and prints what it finds. False when the hook must
// not be installed.
bool CheckBindings(const char* path) {
    const BindingCheck check = CheckBindingFile(path);
    for (const CheckDiagnostic& d : check.diagnostics) std::printf("%s\n", FormatDiagnostic(path, d).c_str());
    std::fflush(stdout);
    if (!check.read) {
        Say(std::string("the module binds no keys: it cannot read ") + path);
        return true;
    }
    const int errors = CountDiagnostics(check, CheckSeverity::Error);
    const int warnings = CountDiagnostics(check, CheckSeverity::Warning);
    if (errors + warnings > 0)
        Say(Plural(errors, "error", "errors") + " and " + Plural(warnings, "warning", "warnings") + " in " + path +
            " (\"kbkey check\" shows them again)");
    if (check.feedback) {
        Error(std::string("not installing the hook: a binding in ") + path +
              " feeds back into its own trigger, and the module would repeat its keys without end; fix the file "
              "and start kbhost again");
        return false;
    }
    return true;
}

// Takes messages until the stop event is set, or (for a twin) the kbhost that started it ends.
// Calls of the hook for processes of the other bitness are marshalled to this thread, and those
// processes wait while it takes none.
bool PumpUntilStopped(HANDLE stop, HANDLE parent) {
    const HANDLE handles[2] = {stop, parent};
    const DWORD count = parent != nullptr ? 2 : 1;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (woken < WAIT_OBJECT_0 + count) return true;
        if (woken == WAIT_FAILED) {
            Fail("waiting for messages failed", GetLastError());
            return false;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

typedef int (*ControlExport)();

ControlExport ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<ControlExport>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A failed removal may be repeated; between tries the pending messages are taken.
bool RemoveHook(ControlExport freeHook) {
    DWORD error = 0;
    for (int attempt = 1; attempt <= FreeHookAttempts; ++attempt) {
        SetLastError(0);
        if (freeHook() != 0) {
            Say("hook removed");
            return true;
        }
        error = GetLastError();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(100);
    }
    Fail("the keyboard hook could not be removed: Keybind_FreeHook returned 0 " + std::to_string(FreeHookAttempts) +
             " times",
         error);
    return false;
}

// twin: how this kbhost64 was started as the twin of a kbhost (twin.h), null when it was not.
int Run(const TwinArgs* twin) {
    UniqueHandle running(CreateMutexA(nullptr, TRUE, Flavour.runningName));
    const DWORD created = GetLastError();
    if (running.get() == nullptr && created == ERROR_ACCESS_DENIED)
        return Error("a kbhost of another user is already running in this session");
    if (running.get() == nullptr) return Fail(std::string("cannot create the mutex ") + Flavour.runningName, created);
    if (created == ERROR_ALREADY_EXISTS)
        return Error("kbhost is already running in this session; stop it with \"kbhost --stop\"");

    UniqueHandle stop(CreateEventA(nullptr, TRUE, FALSE, Flavour.stopName));
    if (stop.get() == nullptr) return Fail(std::string("cannot create the event ") + Flavour.stopName, GetLastError());
    UniqueHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (done.get() == nullptr) return Fail("cannot create an event", GetLastError());
    StopEvent = stop.get();
    DoneEvent = done.get();
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) return Fail("cannot watch for Ctrl+C", GetLastError());

    // By its full path only: never through the DLL search path.
    char modulePath[MAX_PATH];
    if (!PathBesideModule(nullptr, Flavour.module, modulePath))
        return Error(std::string("the folder of this program is too long a path for ") + Flavour.module);
    LoadedModule module(LoadLibraryExA(modulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (module.get() == nullptr) {
        const DWORD error = GetLastError();
        if (GetFileAttributesA(modulePath) == INVALID_FILE_ATTRIBUTES)
            return Error(std::string("cannot find ") + modulePath + ": " + Flavour.module + " belongs in the folder of " +
                         Flavour.program + ".exe");
        return Fail(std::string("cannot load ") + modulePath, error);
    }
    const ControlExport setHook = ExportOf(module.get(), "Keybind_SetHook");
    const ControlExport freeHook = ExportOf(module.get(), "Keybind_FreeHook");
    if (setHook == nullptr || freeHook == nullptr)
        return Error(std::string(modulePath) + " is not keybind's module: it lacks Keybind_SetHook or Keybind_FreeHook");

    char bindingPath[MAX_PATH];
    if (!BindingFileOf(module.get(), bindingPath))
        return Error(std::string("the folder of ") + modulePath + " is too long a path for the module to read kbkey.xml");
    // A twin reads the binding file that the kbhost beside it has checked and reported on.
    if (twin == nullptr && !CheckBindings(bindingPath)) return 1;

    SetLastError(0);
    if (setHook() == 0) return Fail("Keybind_SetHook could not install the keyboard hook", GetLastError());
    TwinProcess twinProcess;
    if (twin != nullptr) {
        Say("hook installed for 64-bit programs");
        SetEvent(twin->ready);
    } else {
        Say(std::string("hook installed; the module reads its bindings from ") + bindingPath +
            "; stop with Ctrl+C or \"kbhost --stop\"");
        if (TwinWanted()) {
            const TwinReport started = StartTwin(twinProcess);
            if (!started.line.empty()) Say(started.line);
        }
    }

    PumpUntilStopped(stop.get(), twin != nullptr ? twin->parent : nullptr);
    const TwinReport twinStopped = StopTwin(twinProcess, Flavour64.stopName);
    if (!twinStopped.ok) Error(twinStopped.line);
    const bool removed = RemoveHook(freeHook) && twinStopped.ok;
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    if (removed) ReleaseMutex(running.get());
    Say("stopped");
    SetEvent(done.get());
    return removed ? 0 : 1;
}

int Stop(const HostFlavour& flavour) {
    UniqueHandle running(OpenMutexA(SYNCHRONIZE, FALSE, flavour.runningName));
    UniqueHandle stop(OpenEventA(EVENT_MODIFY_STATE, FALSE, flavour.stopName));
    if (stop.get() == nullptr) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return Error(std::string("no ") + flavour.program + " is running in this session");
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
        const int stopped = Stop(*flavour);
        if (stopped > status) status = stopped;
    }
    return status >= 0 ? status : Error("no kbhost is running in this session");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return Run(nullptr);
    TwinArgs twin;
    if (ParseTwinArgs(argc, argv, twin)) return Run(&twin);
    if (argc == 2 && std::strcmp(argv[1], "--stop") == 0) return StopAll();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Help, stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: unknown arguments\n%s", Flavour.program, Help);
    return 2;
}
