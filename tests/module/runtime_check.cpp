// runtime_check.exe: proves the module's own runtime where it runs, under Wine or on Windows.
//   - runtime_probe.dll, built as the module is: static construction before DllMain, destruction
//     after it in reverse order, a function-local static, operator new and delete over the process
//     heap, the C functions, and the requests that must end the process (each in a child process of
//     this program, whose exit code is checked); and, in a child that ends through ExitProcess with
//     the probe loaded, no destructor at all, while one that frees the probe first sees them all.
//   - the module itself, copied into a fresh folder with a binding file beside it: it attaches, its
//     exports are found by name and by ordinal, the hook goes in and out, and it detaches.
// Prints one line per check and "N checks, M failed"; exits 0 when none failed.
// Usage: runtime_check            (the DLLs are found beside this program)
//        runtime_check --fail WHAT  (internal: the child process of a failure check)
//        runtime_check --exit TRACE stay|unload  (internal: the child process of an end check)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"
#include "tools/common/win_util.h"

#ifndef KB_MODULE_FILE
#define KB_MODULE_FILE "keybind.dll"
#endif

namespace {

std::vector<std::string> Events;
// In the child of an end check: the file that each event is written to as it comes, since nothing
// of this program runs after the end to hand them over.
HANDLE TraceFile = INVALID_HANDLE_VALUE;

int Checks = 0;
int Failures = 0;

void Report(const std::string& name, bool passed, const std::string& detail = std::string()) {
    ++Checks;
    if (!passed) ++Failures;
    std::printf("%s %s%s%s\n", passed ? "ok  " : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    std::fflush(stdout);
}

std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
    return "[" + joined + "]";
}

void ExpectEvents(const std::string& name, const std::vector<std::string>& expected) {
    bool same = Events == expected;
    Report(name, same, same ? std::string() : "expected " + Join(expected) + ", got " + Join(Events));
}

std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

template <typename Function>
Function Find(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

typedef void (*ReachFunction)();
typedef void* (*NewFunction)(int form, size_t size);
typedef void (*DeleteFunction)(int form, void* block, size_t size);

// ---- static construction and destruction, and the function-local static

void CheckLifecycle(const std::string& probePath) {
    Events.clear();
    HMODULE probe = LoadLibraryA(probePath.c_str());
    Report("probe-loads", probe != nullptr, probe ? "" : "LoadLibrary error " + Hex(GetLastError()));
    if (probe == nullptr) return;
    ExpectEvents("statics-constructed-in-order-before-attach",
                 {"construct early", "construct first", "construct second", "attach"});

    ReachFunction reach = Find<ReachFunction>(probe, "ProbeReachLocal");
    reach();
    reach();
    ExpectEvents("local-static-constructed-once-on-first-use",
                 {"construct early", "construct first", "construct second", "attach",
                  "construct local"});

    Events.clear();
    BOOL freed = FreeLibrary(probe);
    Report("probe-unloads", freed != FALSE);
    ExpectEvents("statics-destroyed-in-reverse-after-detach",
                 {"detach", "destroy local", "destructor function", "destroy second", "destroy first",
                  "destroy early"});
}

// ---- operator new and delete

void CheckAllocation(HMODULE probe) {
    NewFunction allocate = Find<NewFunction>(probe, "ProbeNew");
    DeleteFunction release = Find<DeleteFunction>(probe, "ProbeDelete");
    const char* newNames[4] = {"new", "new[]", "new(nothrow)", "new[](nothrow)"};

    // Each allocation form with each release form that may free it.
    struct Pair {
        const char* name;
        int newForm;
        int deleteForm;
    };
    const Pair pairs[] = {
        {"new-then-delete", 0, 0},
        {"new-then-sized-delete", 0, 2},
        {"new-then-nothrow-delete", 0, 4},
        {"array-new-then-array-delete", 1, 1},
        {"array-new-then-sized-array-delete", 1, 3},
        {"array-new-then-nothrow-array-delete", 1, 5},
        {"nothrow-new-then-delete", 2, 0},
        {"nothrow-array-new-then-array-delete", 3, 1},
    };
    for (const Pair& pair : pairs) {
        const size_t size = 100;
        void* block = allocate(pair.newForm, size);
        // HeapSize reads the block's header: it only works for a block of the process heap.
        SIZE_T held = block ? HeapSize(GetProcessHeap(), 0, block) : 0;
        bool usable = block != nullptr && held != static_cast<SIZE_T>(-1) && held >= size;
        if (usable) std::memset(block, 0xA5, size);
        if (block) release(pair.deleteForm, block, size);
        Report(pair.name, usable, usable ? "" : "no process-heap block of 100 bytes");
    }

    for (int form = 0; form < 4; ++form) {
        void* a = allocate(form, 0);
        void* b = allocate(form, 0);
        Report(std::string("zero-bytes-give-distinct-blocks ") + newNames[form],
               a != nullptr && b != nullptr && a != b);
        release(0, a, 0);
        release(0, b, 0);
    }

    // More than a process can have: the non-throwing forms answer null, which the document tree
    // relies on. (The throwing forms are checked in CheckFailFast.)
    const size_t tooMuch = ~static_cast<size_t>(0) / 2;
    for (int form = 2; form < 4; ++form) {
        void* block = allocate(form, tooMuch);
        Report(std::string("too-large-gives-null ") + newNames[form], block == nullptr);
        if (block) release(0, block, 0);
    }

    for (int form = 0; form < 6; ++form) release(form, nullptr, 0);
    Report("delete-of-null-does-nothing", true);
}

// ---- the C functions

void CheckCFunctions(HMODULE probe) {
    typedef void* (*CopyFunction)(void*, const void*, size_t);
    typedef void* (*SetFunction)(void*, int, size_t);
    typedef int (*CompareFunction)(const void*, const void*, size_t);
    typedef void* (*FindFunction)(const void*, int, size_t);
    typedef size_t (*LengthFunction)(const char*);
    CopyFunction copy = Find<CopyFunction>(probe, "memcpy");
    CopyFunction move = Find<CopyFunction>(probe, "memmove");
    SetFunction set = Find<SetFunction>(probe, "memset");
    CompareFunction compare = Find<CompareFunction>(probe, "memcmp");
    FindFunction find = Find<FindFunction>(probe, "memchr");
    LengthFunction length = Find<LengthFunction>(probe, "strlen");
    Report("c-functions-exported", copy && move && set && compare && find && length);
    if (!(copy && move && set && compare && find && length)) return;

    // Operations on the buffer "abcdefgh": destination and source offsets, count, value for memset.
    enum Operation { Copy, Move, Set };
    struct BufferCase {
        const char* name;
        Operation operation;
        int destination;
        int source;
        size_t count;
        int value;
        const char* expected;
    };
    const BufferCase bufferCases[] = {
        {"memcpy-copies-count-bytes", Copy, 4, 0, 3, 0, "abcdabch"},
        {"memcpy-zero-bytes-changes-nothing", Copy, 0, 4, 0, 0, "abcdefgh"},
        {"memmove-overlap-destination-above-source", Move, 2, 0, 5, 0, "ababcdeh"},
        {"memmove-overlap-destination-below-source", Move, 0, 2, 5, 0, "cdefgfgh"},
        {"memmove-disjoint", Move, 0, 5, 3, 0, "fghdefgh"},
        {"memmove-onto-itself", Move, 1, 1, 6, 0, "abcdefgh"},
        {"memset-stores-the-low-byte", Set, 1, 0, 3, 0x178, "axxxefgh"},
        {"memset-zero-bytes-changes-nothing", Set, 0, 0, 0, 'x', "abcdefgh"},
    };
    for (const BufferCase& c : bufferCases) {
        char buffer[9] = "abcdefgh";
        void* result = nullptr;
        switch (c.operation) {
        case Copy: result = copy(buffer + c.destination, buffer + c.source, c.count); break;
        case Move: result = move(buffer + c.destination, buffer + c.source, c.count); break;
        case Set: result = set(buffer + c.destination, c.value, c.count); break;
        }
        bool passed = std::strcmp(buffer, c.expected) == 0 && result == buffer + c.destination;
        Report(c.name, passed, passed ? "" : std::string("expected ") + c.expected + ", got " + buffer);
    }

    struct CompareCase {
        const char* name;
        const char* left;
        const char* right;
        size_t count;
        int sign;
    };
    const CompareCase compareCases[] = {
        {"memcmp-equal-bytes", "abc", "abc", 3, 0},
        {"memcmp-first-difference-decides", "abd", "acc", 3, -1},
        {"memcmp-bytes-compare-unsigned", "\x80", "\x01", 1, 1},
        {"memcmp-stops-at-count", "abX", "abY", 2, 0},
        {"memcmp-zero-bytes-are-equal", "a", "b", 0, 0},
    };
    for (const CompareCase& c : compareCases) {
        int result = compare(c.left, c.right, c.count);
        int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
        Report(c.name, sign == c.sign, sign == c.sign ? "" : "result " + std::to_string(result));
    }

    struct FindCase {
        const char* name;
        const char* text;
        int value;
        size_t count;
        int expected;  // offset of the hit, -1 for null
    };
    const FindCase findCases[] = {
        {"memchr-finds-the-first", "abcabc", 'c', 6, 2},
        {"memchr-finds-a-high-byte", "a\xE0", 0xE0, 2, 1},
        {"memchr-compares-the-low-byte", "aA", 0x141, 2, 1},
        {"memchr-stops-at-count", "abc", 'c', 2, -1},
    };
    for (const FindCase& c : findCases) {
        const char* hit = static_cast<const char*>(find(c.text, c.value, c.count));
        int offset = hit ? static_cast<int>(hit - c.text) : -1;
        Report(c.name, offset == c.expected, offset == c.expected ? "" : "offset " + std::to_string(offset));
    }

    Report("strlen-of-empty", length("") == 0);
    Report("strlen-stops-at-the-nul", length("ab\0cd") == 2);
}

// ---- requests that end the process

// Runs this program with arguments and gives its exit code; false when it did not end.
bool RunChild(const std::string& arguments, DWORD& exitCode) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    const UniqueHandle thread(process.hThread);
    const UniqueHandle child(process.hProcess);
    // A bound, not a pause: the child ends within milliseconds, or it hangs and that is the fault.
    bool ended = WaitForSingleObject(child.get(), 60000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(child.get(), 1);
    GetExitCodeProcess(child.get(), &exitCode);
    return ended;
}

void CheckFailFast() {
    struct FailCase {
        const char* name;
        const char* what;
        DWORD exitCode;
    };
    const FailCase cases[] = {
        {"throwing-new-without-memory-ends-process", "out-of-memory", 0xC0000017u},
        {"vector-too-long-ends-process", "vector-too-long", 0xC0000417u},
        {"substr-out-of-range-ends-process", "string-out-of-range", 0xC0000417u},
        {"string-from-null-ends-process", "string-from-null", 0xC0000417u},
    };
    for (const FailCase& c : cases) {
        DWORD exitCode = 0;
        bool ended = RunChild(std::string("--fail ") + c.what, exitCode);
        Report(c.name, ended && exitCode == c.exitCode,
               ended ? "exit code " + Hex(exitCode) + ", expected " + Hex(c.exitCode)
                     : std::string("did not end"));
    }
}

int FailChild(const std::string& probePath, const char* what) {
    HMODULE probe = LoadLibraryA(probePath.c_str());
    if (probe == nullptr) return 2;
    typedef void (*FailFunction)(const char*);
    Find<FailFunction>(probe, "ProbeFail")(what);
    return 1;  // the request returned: the runtime let a failed operation go on
}

// ---- the end of the process

// The child of an end check: loads the probe with its trace going to tracePath, reaches its local
// static, frees it or not, and ends through ExitProcess, whose detach tells DllMain that the
// process is ending (reserved not null).
int EndChild(const std::string& probePath, const char* tracePath, bool unload) {
    TraceFile = CreateFileA(tracePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (TraceFile == INVALID_HANDLE_VALUE) return 2;
    HMODULE probe = LoadLibraryA(probePath.c_str());
    if (probe == nullptr) return 3;
    Find<ReachFunction>(probe, "ProbeReachLocal")();
    if (unload) FreeLibrary(probe);
    ExitProcess(0);
}

// The lines of the file at path.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    const UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lines;
    std::string text;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// At the end of the process the other threads were ended wherever they stood and the heap may be
// in any state: the runtime destroys nothing, though DllMain still hears of the detach. Freed
// before the end, the same probe in the same child is destroyed as usual, so the trace would show
// a destructor that ran.
void CheckProcessEnd() {
    const std::vector<std::string> built = {"construct early", "construct first", "construct second", "attach",
                                            "construct local"};
    std::vector<std::string> ended = built;
    ended.push_back("detach");
    std::vector<std::string> destroyed = ended;
    for (const char* event : {"destroy local", "destructor function", "destroy second", "destroy first",
                              "destroy early"})
        destroyed.push_back(event);
    struct EndCase {
        const char* name;
        const char* how;
        const std::vector<std::string>& expected;
    };
    const EndCase cases[] = {
        {"exit-process-destroys-no-static", "stay", ended},
        {"free-library-before-exit-process-destroys-the-statics", "unload", destroyed},
    };
    TempFolder folder;
    for (const EndCase& c : cases) {
        const std::string trace = folder.PathOf(std::string(c.how) + ".trace");
        DWORD exitCode = 1;
        const bool finished = RunChild("--exit \"" + trace + "\" " + c.how, exitCode);
        if (!finished || exitCode != 0) {
            Report(c.name, false, finished ? "exit code " + Hex(exitCode) : std::string("did not end"));
            continue;
        }
        Events = ReadLines(trace);
        ExpectEvents(c.name, c.expected);
    }
    Events.clear();
}

// ---- the module itself

// The blocks in use on the process heap, where the module's runtime allocates.
int CountBusyBlocks() {
    HANDLE heap = GetProcessHeap();
    int count = 0;
    PROCESS_HEAP_ENTRY entry = {};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++count;
    HeapUnlock(heap);
    return count;
}

const char BindingFile[] =
    "<?xml version=\"1.0\"?>\n"
    "<keybind>\n"
    "  <mode cls=\"Edit\">\n"
    "    <command type=\"keyseq\" trigger=\"C-f\">RIGHT</command>\n"
    "    <command type=\"keyseq\" trigger=\"C-a\">HOME S-END</command>\n"
    "  </mode>\n"
    "</keybind>\n";

void CheckModule(const std::string& builtModule) {
    TempFolder folder;
    folder.Write("kbkey.xml", BindingFile);
    std::string path = folder.PathOf(KB_MODULE_FILE);
    if (!CopyFileA(builtModule.c_str(), path.c_str(), FALSE)) {
        Report("module-copied", false, builtModule + ": CopyFile error " + Hex(GetLastError()));
        return;
    }

    HMODULE module = LoadLibraryA(path.c_str());
    Report("module-attaches", module != nullptr,
           module ? "" : "LoadLibrary error " + Hex(GetLastError()));
    if (module == nullptr) return;
    char loaded[MAX_PATH] = "";
    GetModuleFileNameA(module, loaded, MAX_PATH);
    Report("module-is-the-copy-beside-the-binding-file", lstrcmpiA(loaded, path.c_str()) == 0, loaded);

    const char* names[5] = {"Keybind_SetHook", "Keybind_FreeHook", "Keybind_HookProc", "Keybind_NotifyBindings",
                            "Keybind_SkippedCalls"};
    for (int ordinal = 1; ordinal <= 5; ++ordinal) {
        FARPROC byName = GetProcAddress(module, names[ordinal - 1]);
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
        Report(std::string("export-by-name-and-ordinal ") + names[ordinal - 1] + " @" +
                   std::to_string(ordinal),
               byName != nullptr && byName == byOrdinal);
    }

    typedef int (*ControlFunction)();
    ControlFunction setHook = Find<ControlFunction>(module, "Keybind_SetHook");
    ControlFunction freeHook = Find<ControlFunction>(module, "Keybind_FreeHook");
    ControlFunction skippedCalls = Find<ControlFunction>(module, "Keybind_SkippedCalls");
    if (setHook && freeHook && skippedCalls) {
        // SetWindowsHookExA refuses a desktop-wide hook without a module handle: 1 here shows that
        // DllMain ran and recorded it.
        int set = setHook();
        Report("set-hook-installs", set == 1, "result " + std::to_string(set));
        int skipped = skippedCalls();
        Report("a-hook-just-installed-has-skipped-no-calls", skipped == 0, "count " + std::to_string(skipped));
        int freed = freeHook();
        Report("free-hook-removes", freed == 1, "result " + std::to_string(freed));
    }

    BOOL freed = FreeLibrary(module);
    Report("module-detaches", freed != FALSE && GetModuleHandleA(path.c_str()) == nullptr);

    // Once more, counting the blocks of the process heap: attach fills the key-name table (49
    // entries, one block each; the bindings wait for the first key-down), and the clean-up after
    // detach must give them back. The first round above has already paid for what the loader keeps.
    const int keyNames = 49;
    int before = CountBusyBlocks();
    module = LoadLibraryA(path.c_str());
    int attached = CountBusyBlocks();
    if (module != nullptr) FreeLibrary(module);
    int after = CountBusyBlocks();
    Report("attach-allocates-the-tables", module != nullptr && attached - before >= keyNames,
           std::to_string(attached - before) + " blocks more after attach");
    Report("detach-frees-the-tables", after - before < keyNames,
           std::to_string(after - before) + " blocks more after detach than before attach");
}

}  // namespace

// The probe module's events arrive here, from its constructors, DllMain and destructors.
extern "C" __declspec(dllexport) void ProbeRecord(const char* event) {
    if (TraceFile == INVALID_HANDLE_VALUE) {
        Events.push_back(event);
        return;
    }
    const std::string line = std::string(event) + "\n";
    DWORD written = 0;
    WriteFile(TraceFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

int main(int argc, char** argv) {
    std::string folder = ProgramFolder();
    std::string probePath = folder + "\\runtime_probe.dll";
    if (argc == 3 && std::strcmp(argv[1], "--fail") == 0) return FailChild(probePath, argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--exit") == 0)
        return EndChild(probePath, argv[2], std::strcmp(argv[3], "unload") == 0);

    CheckLifecycle(probePath);
    const UniqueModule probe(LoadLibraryA(probePath.c_str()));
    if (probe.valid()) {
        CheckAllocation(probe.get());
        CheckCFunctions(probe.get());
    }
    CheckFailFast();
    CheckProcessEnd();
    CheckModule(folder + "\\" KB_MODULE_FILE);

    std::printf("%d checks, %d failed\n", Checks, Failures);
    return Failures == 0 ? 0 : 1;
}
