// Starting and stopping kbhost64.exe beside a 32-bit kbhost on 64-bit Windows, and the twin's
// side of its command line.
#include "tools/kbhost/twin.h"

#include "tools/kbhost/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char TwinProgram[] = "kbhost64.exe";
const char TwinModule[] = "keybind64.dll";
const char NotRemapped[] = "64-bit programs will not be remapped: ";
// How long a twin may take to install its hook, and to stop. A first start of a 64-bit program
// can take some seconds.
const DWORD TwinStartWaitMs = 20000;
const DWORD TwinStopWaitMs = 10000;

bool ParseHandle(const char* text, HANDLE& handle) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0) return false;
    handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
    return true;
}

std::string HandleText(HANDLE handle) {
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handle)));
}

// An inheritable copy of a handle of this process (GetCurrentProcess() gives the process itself);
// null when it cannot be made.
HANDLE InheritableCopy(HANDLE source) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// An inheritable copy of a standard handle; null when this process has none, and the twin then
// has none either.
HANDLE InheritableStdHandle(DWORD which) {
    const HANDLE source = GetStdHandle(which);
    if (source == nullptr || source == INVALID_HANDLE_VALUE) return nullptr;
    return InheritableCopy(source);
}

}  // namespace

bool ParseTwinArgs(int argc, char** argv, TwinArgs& args) {
    return argc == 4 && std::strcmp(argv[1], "--twin") == 0 && ParseHandle(argv[2], args.parent) &&
           ParseHandle(argv[3], args.ready);
}

bool TwinWanted() {
    if (sizeof(void*) != 4) return false;
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

TwinReport StartTwin(UniqueHandle& twin, const char* host, DWORD creationFlags) {
    char program[MAX_PATH];
    char module[MAX_PATH];
    if (!PathBesideModule(nullptr, TwinProgram, program) || !PathBesideModule(nullptr, TwinModule, module))
        return {false, std::string(NotRemapped) + "the folder of this program is too long a path for " + TwinProgram};
    for (const char* path : {program, module}) {
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return {false, std::string(NotRemapped) + "cannot find " + path + " (" + TwinProgram + " and " +
                               TwinModule + " belong in the folder of " + host + ")"};
    }

    // The twin inherits this process, the event it sets when its hook is installed, and copies of
    // the standard handles, so that its lines reach the same console or log. This program creates
    // no other inheritable handle.
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueHandle ready(CreateEventA(&inherit, TRUE, FALSE, nullptr));
    if (ready.get() == nullptr)
        return {false, std::string(NotRemapped) + "cannot create an event: " + SystemMessage(GetLastError())};
    UniqueHandle self(InheritableCopy(GetCurrentProcess()));
    if (self.get() == nullptr)
        return {false, std::string(NotRemapped) + "cannot pass this process to " + TwinProgram + ": " +
                           SystemMessage(GetLastError())};
    UniqueHandle input(InheritableStdHandle(STD_INPUT_HANDLE));
    UniqueHandle output(InheritableStdHandle(STD_OUTPUT_HANDLE));
    UniqueHandle error(InheritableStdHandle(STD_ERROR_HANDLE));

    std::string commandLine = std::string("\"") + program + "\" --twin " + HandleText(self.get()) + " " +
                              HandleText(ready.get());
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION started;
    // What this program has printed comes before the twin's lines.
    std::fflush(stdout);
    std::fflush(stderr);
    if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr, &startup,
                        &started))
        return {false, std::string(NotRemapped) + "cannot start " + program + ": " +
                           SystemMessage(GetLastError(), program)};
    const UniqueHandle thread(started.hThread);  // never waited on
    UniqueHandle process(started.hProcess);

    HANDLE waits[2] = {ready.get(), process.get()};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, TwinStartWaitMs);
    if (woken == WAIT_OBJECT_0) {
        twin = std::move(process);
        return {true, ""};
    }
    if (woken == WAIT_OBJECT_0 + 1) {
        DWORD status = 0;
        GetExitCodeProcess(process.get(), &status);
        return {false, std::string(NotRemapped) + TwinProgram + " ended with exit status " + std::to_string(status) +
                           " (its own lines say why)"};
    }
    TerminateProcess(process.get(), 1);
    return {false, std::string(NotRemapped) + TwinProgram + " did not install its hook within " +
                       std::to_string(TwinStartWaitMs / 1000) + " seconds; ended it"};
}

TwinReport StopTwin(UniqueHandle& twin) {
    if (twin.get() == nullptr) return {true, ""};
    const UniqueHandle stop(OpenEventA(EVENT_MODIFY_STATE, FALSE, Flavour64.stopName));
    if (stop.valid()) SetEvent(stop.get());
    DWORD status = 0;
    TwinReport report{true, ""};
    if (WaitForSingleObject(twin.get(), TwinStopWaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(twin.get(), 1);
        report = {false, std::string(TwinProgram) + " did not stop within " + std::to_string(TwinStopWaitMs / 1000) +
                             " seconds; ended it"};
    } else if (GetExitCodeProcess(twin.get(), &status) && status != 0) {
        report = {false, std::string(TwinProgram) + " ended with exit status " + std::to_string(status) +
                             " (its own lines say why)"};
    }
    twin.Reset();
    return report;
}
