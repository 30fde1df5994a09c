// The 64-bit twin of kbhost. On 64-bit Windows a hook module is mapped only into programs of its
// own bitness; for the others Windows calls the hook inside the host that installed it, where the
// module passes the keys on. So kbhost.exe, a 32-bit program holding keybind.dll's hook for
// 32-bit programs, also runs kbhost64.exe from its own folder, which holds keybind64.dll's hook
// for 64-bit programs; so does kbhostw.exe. The twin lives as long as the host that started it: it
// stops when that host stops it, or when that host ends. kbhostw pauses the 64-bit hook by
// stopping its twin, and resumes it by starting a new one.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"

#include <string>

// How a twin is started: "kbhost64 --twin PARENT READY", two handle values that it inherits: the
// process of the kbhost that started it, whose end stops the twin, and an event that the twin
// sets once its hook is installed.
struct TwinArgs {
    HANDLE parent = nullptr;
    HANDLE ready = nullptr;
};

// Reads "--twin PARENT READY" (handle values in decimal). False for any other arguments.
bool ParseTwinArgs(int argc, char** argv, TwinArgs& args);

// True for a 32-bit host on 64-bit Windows: it runs a twin.
bool TwinWanted();

// The outcome of starting or stopping the twin: whether all went well, and a line to print
// (empty when there is nothing to say; the twin prints its own lines).
struct TwinReport {
    bool ok;
    std::string line;
};

// A start or a stop of the twin under way. Nothing here waits: the host's message loop waits on
// waitHandle() with Remaining() as its bound (a message wait, so that the hook's calls for
// programs of the other bitness go on), and asks Settle when either comes.
class TwinChange {
public:
    // Starts kbhost64.exe from the folder of this program, with this program's standard handles
    // and the given process creation flags (CREATE_NO_WINDOW from a host without a console, which
    // would otherwise give the twin a console window of its own). False, with report saying why,
    // when it cannot be started at all: kbhost64.exe or keybind64.dll missing (host names the
    // program file that they belong beside, "kbhost.exe"), or CreateProcess failing.
    bool Start(const char* host, DWORD creationFlags, TwinReport& report);
    // Asks the twin (held in twin) to stop: sets its stop event. Nothing is under way when no twin
    // runs.
    void Stop(UniqueHandle& twin);
    // Ends a twin that is still starting (its hook goes with its process); nothing is then under way.
    void GiveUp();
    bool pending() const { return kind_ != Kind::None; }
    // What the loop waits for: the ready event while starting, the process while stopping; and the
    // second handle of a start, the process, whose end before the ready event is a failure.
    HANDLE waitHandle() const;
    HANDLE processHandle() const { return kind_ == Kind::Starting ? process_.get() : nullptr; }
    // How long until the change is given up (ms), from now.
    DWORD Remaining() const;
    // After the loop woke for it (or its wait ran out): true, with report, once the change is
    // settled; a twin that started is then held in twin, one that stopped is let go of.
    bool Settle(UniqueHandle& twin, TwinReport& report);

private:
    enum class Kind { None, Starting, Stopping };
    Kind kind_ = Kind::None;
    UniqueHandle ready_;
    UniqueHandle process_;
    DWORD deadline_ = 0;  // GetTickCount() when it is given up
};
