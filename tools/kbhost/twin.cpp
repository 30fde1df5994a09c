// Starting and stopping kbhost64.exe beside a 32-bit kbhost on 64-bit Windows, and the twin's
// side of its command line.
#include "tools/kbhost/twin.h"

#include "tools/kbhost/host.h"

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

bool TwinChange::Start(const char* host, DWORD creationFlags, TwinReport& report) {
    char program[MAX_PATH];
    char module[MAX_PATH];
    if (!PathBesideModule(nullptr, TwinProgram, program) || !PathBesideModule(nullptr, TwinModule, module)) {
        report = {false, std::string(NotRemapped) + "the folder of this program is too long a path for " + TwinProgram};
        return false;
    }
    for (const char* path : {program, module}) {
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
            report = {false, std::string(NotRemapped) + "cannot find " + path + " (" + TwinProgram + " and " +
                                 TwinModule + " belong in the folder of " + host + ")"};
            return false;
        }
    }

    // The twin inherits this process, the event it sets when its hook is installed, and copies of
    // the standard handles, so that its lines reach the same console or log. This program creates
    // no other inheritable handle.
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueHandle ready(CreateEventA(&inherit, TRUE, FALSE, nullptr));
    if (ready.get() == nullptr) {
        report = {false, std::string(NotRemapped) + "cannot create an event: " + SystemMessage(GetLastError())};
        return false;
    }
    UniqueHandle self(InheritableCopy(GetCurrentProcess()));
    if (self.get() == nullptr) {
        report = {false, std::string(NotRemapped) + "cannot pass this process to " + TwinProgram + ": " +
                             SystemMessage(GetLastError())};
        return false;
    }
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
    if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, creationFlags, nullptr, nullptr, &startup,
                        &started)) {
        report = {false, std::string(NotRemapped) + "cannot start " + program + ": " +
                             SystemMessage(GetLastError(), program)};
        return false;
    }
    const UniqueHandle thread(started.hThread);  // never waited on
    process_.Reset(started.hProcess);
    ready_ = std::move(ready);
    kind_ = Kind::Starting;
    deadline_ = GetTickCount() + TwinStartWaitMs;
    return true;
}

void TwinChange::Stop(UniqueHandle& twin) {
    if (twin.get() == nullptr) return;
    const UniqueHandle stop(OpenEventA(EVENT_MODIFY_STATE, FALSE, Flavour64.stopName));
    if (stop.valid()) SetEvent(stop.get());
    process_ = std::move(twin);
    kind_ = Kind::Stopping;
    deadline_ = GetTickCount() + TwinStopWaitMs;
}

void TwinChange::GiveUp() {
    if (kind_ == Kind::Starting) TerminateProcess(process_.get(), 1);
    kind_ = Kind::None;
    ready_.Reset();
    process_.Reset();
}

HANDLE TwinChange::waitHandle() const {
    if (kind_ == Kind::Starting) return ready_.get();
    if (kind_ == Kind::Stopping) return process_.get();
    return nullptr;
}

DWORD TwinChange::Remaining() const {
    if (kind_ == Kind::None) return INFINITE;
    const DWORD left = deadline_ - GetTickCount();
    // Past the deadline the difference wraps to a large number.
    return left > TwinStartWaitMs ? 0 : left;
}

bool TwinChange::Settle(UniqueHandle& twin, TwinReport& report) {
    const bool timedOut = Remaining() == 0;
    if (kind_ == Kind::Starting) {
        if (WaitForSingleObject(ready_.get(), 0) == WAIT_OBJECT_0) {
            twin = std::move(process_);
            report = {true, ""};
        } else if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) {
            DWORD status = 0;
            GetExitCodeProcess(process_.get(), &status);
            report = {false, std::string(NotRemapped) + TwinProgram + " ended with exit status " +
                                 std::to_string(status) + " (its own lines say why)"};
        } else if (timedOut) {
            TerminateProcess(process_.get(), 1);
            report = {false, std::string(NotRemapped) + TwinProgram + " did not install its hook within " +
                                 std::to_string(TwinStartWaitMs / 1000) + " seconds; ended it"};
        } else {
            return false;
        }
    } else if (kind_ == Kind::Stopping) {
        DWORD status = 0;
        if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) {
            report = {true, ""};
            if (GetExitCodeProcess(process_.get(), &status) && status != 0)
                report = {false, std::string(TwinProgram) + " ended with exit status " + std::to_string(status) +
                                     " (its own lines say why)"};
        } else if (timedOut) {
            TerminateProcess(process_.get(), 1);
            report = {false, std::string(TwinProgram) + " did not stop within " +
                                 std::to_string(TwinStopWaitMs / 1000) + " seconds; ended it"};
        } else {
            return false;
        }
    } else {
        return false;
    }
    kind_ = Kind::None;
    ready_.Reset();
    process_.Reset();
    return true;
}
