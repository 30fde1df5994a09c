// The module's entry point. The loader calls it, not DllMain: on attach it runs the static
// constructors and then DllMain; on detach it runs DllMain and then, when the module is unloaded
// (FreeLibrary), the static clean-up, the destructors in the reverse order of construction. When
// the process ends, nothing is destroyed and nothing is freed.
#include "runtime/runtime.h"

typedef void (*RuntimeFunction)();

// The linker lays out .ctors and .dtors as tables of function pointers: a first entry of -1, the
// functions of the input sections in link order (priority sections sorted by name after the plain
// ones), and a null entry at the end. g++ puts into .ctors one function per translation unit that
// constructs its objects in definition order and registers each object's destructor with atexit
// right after constructing it.
extern "C" RuntimeFunction __CTOR_LIST__[];
extern "C" RuntimeFunction __DTOR_LIST__[];

// The handle that __cxa_atexit registrations name. There is one module, so it is never compared.
extern "C" {
void* __dso_handle = &__dso_handle;
}

namespace {

// One registered clean-up function: a plain atexit function, or a __cxa_atexit function with its
// argument. The entries form a stack, newest first; each lives on the process heap until it has run.
struct ExitEntry {
    void (*plain)();
    void (*withArgument)(void*);
    void* argument;
    ExitEntry* next;
};

ExitEntry* ExitStack = nullptr;

// True from the end of a successful attach to the start of the clean-up.
bool Constructed = false;

int PushExit(void (*plain)(), void (*withArgument)(void*), void* argument) {
    void* memory = HeapAlloc(GetProcessHeap(), 0, sizeof(ExitEntry));
    if (memory == nullptr) return -1;  // the object is then simply not destroyed
    ExitEntry* entry = static_cast<ExitEntry*>(memory);
    entry->plain = plain;
    entry->withArgument = withArgument;
    entry->argument = argument;
    // A function-local static may be first reached inside a hook call, on any thread: push without
    // a lock.
    entry->next = __atomic_load_n(&ExitStack, __ATOMIC_ACQUIRE);
    while (!__atomic_compare_exchange_n(&ExitStack, &entry->next, entry, true, __ATOMIC_RELEASE,
                                        __ATOMIC_ACQUIRE)) {
    }
    return 0;
}

// Runs every registered function, newest first. A function that registers another (a destructor
// that reaches a function-local static for the first time) has it run in turn.
void RunExitStack() {
    for (;;) {
        ExitEntry* entry = __atomic_exchange_n(&ExitStack, nullptr, __ATOMIC_ACQUIRE);
        if (entry == nullptr) return;
        while (entry != nullptr) {
            ExitEntry* next = entry->next;
            if (entry->plain != nullptr)
                entry->plain();
            else
                entry->withArgument(entry->argument);
            HeapFree(GetProcessHeap(), 0, entry);
            entry = next;
        }
    }
}

// The functions of .dtors, first to last.
void RunDestructorTable() {
    for (RuntimeFunction* p = __DTOR_LIST__ + 1; *p != nullptr; ++p) (*p)();
}

void RunConstructors() {
    // The table is run last to first, so that a lower init_priority runs earlier and the plain
    // .ctors entries, which come first in the table, run last.
    RuntimeFunction* last = __CTOR_LIST__ + 1;
    while (*last != nullptr) ++last;
    while (last != __CTOR_LIST__ + 1) (*--last)();
    // Registered after every object, so it runs before their destructors, as with g++'s own runtime.
    PushExit(RunDestructorTable, nullptr, nullptr);
}

void RunCleanUp() {
    Constructed = false;
    RunExitStack();
}

}  // namespace

extern "C" int atexit(void (*function)()) { return PushExit(function, nullptr, nullptr); }

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void*) {
    return PushExit(nullptr, function, argument);
}

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        RunConstructors();
        if (!DllMain(instance, reason, reserved)) {
            // The loader sends no detach after a refused attach: undo the attach here, as an
            // unload. Not with the attach's reserved, which is not null for a module the program
            // was linked with, and would read as the end of the process.
            DllMain(instance, DLL_PROCESS_DETACH, nullptr);
            RunCleanUp();
            return FALSE;
        }
        Constructed = true;
        return TRUE;
    }
    BOOL result = DllMain(instance, reason, reserved);
    // Only at FreeLibrary (reserved null), where the process goes on without the module. When the
    // process is ending (reserved not null) its other threads were ended wherever they stood,
    // perhaps inside one of these objects or inside the heap: a destructor could find either half
    // changed, and the system takes back the whole address space anyway.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && Constructed) RunCleanUp();
    return result;
}

void RuntimeFailFast(DWORD status) {
    TerminateProcess(GetCurrentProcess(), status);
    // Not reached: terminating the own process does not return to the caller.
    for (;;) Sleep(INFINITE);
}
