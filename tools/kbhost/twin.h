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

// Starts kbhost64.exe from the folder of this program, with this program's standard handles and
// the given process creation flags (CREATE_NO_WINDOW from a host without a console, which would
// otherwise give the twin a console window of its own), and waits until it has installed its hook
// or has ended. When kbhost64.exe or keybind64.dll is missing, or the twin fails, the line says
// that 64-bit programs will not be remapped and why; host names the program file that they belong
// beside ("kbhost.exe"). twin then holds the twin's process.
TwinReport StartTwin(UniqueHandle& twin, const char* host, DWORD creationFlags);

// Sets the twin's stop event (kbhost64's) and waits until it has ended; ends it when it does not
// stop in time. Nothing to do when no twin runs.
TwinReport StopTwin(UniqueHandle& twin);
