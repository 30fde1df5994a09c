// The host for the end-to-end tests: loads keybind.dll by its full path, installs the hook, pumps
// messages while it holds it, and removes it when told to stop.
//
//   test_host DLL_PATH EVENT_NAME    runs until the named event is set
//   test_host --stop EVENT_NAME      sets that event (exit 1 when no host has created it)
//
// Each step is one flushed line on standard output, so that a test can poll for it:
//   loaded PATH / installed / skipped N / removed / stopped
// where N is what Keybind_SkippedCalls answered once the host was told to stop.
// and a failure is "test_host: error: WHAT: SYSTEM MESSAGE" on standard error with exit status 1.
#include <windows.h>

#include "tests/e2e/shared_section.h"
#include "tools/common/win_util.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

typedef int (*ControlExport)();

int Fail(const std::string& what, DWORD error) {
    std::fprintf(stderr, "test_host: error: %s: %s\n", what.c_str(), SystemMessage(error).c_str());
    return 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Stop(const char* eventName) {
    UniqueHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName));
    if (event.get() == nullptr) return Fail(std::string("no running host holds the event ") + eventName, GetLastError());
    if (!SetEvent(event.get())) return Fail(std::string("SetEvent ") + eventName, GetLastError());
    return 0;
}

// Pumps messages until the event is set. The hook's calls for other processes may be marshalled
// to this thread, which must therefore keep taking messages.
void PumpUntil(HANDLE event) {
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) return;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

int Run(const char* dllPath, const char* eventName) {
    UniqueHandle stop(CreateEventA(nullptr, TRUE, FALSE, eventName));
    if (stop.get() == nullptr) return Fail(std::string("CreateEventA ") + eventName, GetLastError());
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "test_host: error: a host with the event %s is already running\n", eventName);
        return 1;
    }

    // By its full path only: never through the DLL search path.
    UniqueModule module(LoadLibraryExA(dllPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (module.get() == nullptr) return Fail(std::string("LoadLibraryExA ") + dllPath, GetLastError());
    ControlExport setHook = reinterpret_cast<ControlExport>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "Keybind_SetHook")));
    ControlExport freeHook = reinterpret_cast<ControlExport>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "Keybind_FreeHook")));
    ControlExport skippedCalls = reinterpret_cast<ControlExport>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "Keybind_SkippedCalls")));
    if (setHook == nullptr || freeHook == nullptr || skippedCalls == nullptr)
        return Fail(std::string("GetProcAddress Keybind_SetHook/Keybind_FreeHook/Keybind_SkippedCalls in ") + dllPath,
                    GetLastError());
    Say(std::string("loaded ") + dllPath);

    SetLastError(0);
    if (setHook() != 1) return Fail("Keybind_SetHook returned 0", GetLastError());
    // The handle Keybind_SetHook stored, as this process sees it, for the tests to compare with
    // what the programs see.
    ULONG_PTR shared = 0;
    if (ReadSharedHookHandle(module.get(), shared)) {
        char line[48];
        std::snprintf(line, sizeof line, "shared 0x%llx", static_cast<unsigned long long>(shared));
        Say(line);
    }
    Say("installed");

    PumpUntil(stop.get());
    Say("skipped " + std::to_string(skippedCalls()));

    // A failed removal may be repeated; the hook stays installed until one succeeds.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (freeHook() == 1) {
            Say("removed");
            Say("stopped");
            return 0;
        }
    }
    return Fail("Keybind_FreeHook returned 0 three times", GetLastError());
}

}  // namespace

int main(int argc, char** argv) {
    // Plain LF line ends, so that the harness reads exactly what was printed.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc == 3 && std::string(argv[1]) == "--stop") return Stop(argv[2]);
    if (argc == 3 && argv[1][0] != '-') return Run(argv[1], argv[2]);
    std::fprintf(stderr, "usage: test_host DLL_PATH EVENT_NAME\n       test_host --stop EVENT_NAME\n");
    return 2;
}
