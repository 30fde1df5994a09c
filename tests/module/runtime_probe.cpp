// runtime_probe.dll: a module built exactly as keybind.dll is, on the same runtime, that reports
// what the runtime does. Its static objects, DllMain and function-local static write their
// construction and destruction to ProbeRecord, a function that the loading program
// (runtime_check.exe) exports; its other exports reach the runtime's allocation, its C functions
// and its failure paths.
#include "platform/win32.h"

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

typedef void (*RecordFunction)(const char* event);

void Record(const char* event) {
    // Looked up on every call: the first events come before any initialisation of ours could.
    FARPROC found = GetProcAddress(GetModuleHandleA(nullptr), "ProbeRecord");
    if (found != nullptr) reinterpret_cast<RecordFunction>(reinterpret_cast<void*>(found))(event);
}

// Announces its construction and destruction under its own name.
class Tracer {
public:
    Tracer(const char* constructed, const char* destroyed) : destroyed_(destroyed) {
        Record(constructed);
    }
    ~Tracer() { Record(destroyed_); }

private:
    const char* destroyed_;
};

// Constructed in definition order before DllMain, destroyed in the reverse order after it.
Tracer First("construct first", "destroy first");
std::map<std::string, int> Table;
Tracer Second("construct second", "destroy second");
// A lower priority number is constructed before all of the above and destroyed after them.
Tracer Early __attribute__((init_priority(200)))("construct early", "destroy early");

Tracer& Local() {
    static Tracer local("construct local", "destroy local");
    return local;
}

__attribute__((destructor)) void DestructorFunction() { Record("destructor function"); }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Uses the map as the module uses its tables: this crashes unless the map was constructed.
        Table["attach"] = 1;
        Table["twice"] = 2;
        Record(Table.size() == 2 ? "attach" : "attach with a broken map");
    } else if (reason == DLL_PROCESS_DETACH) {
        Record(Table.size() == 2 ? "detach" : "detach with a broken map");
    }
    return TRUE;
}

extern "C" void ProbeReachLocal() { Local(); }

// The allocation forms, by number: 0 new, 1 new[], 2 new(nothrow), 3 new[](nothrow).
extern "C" void* ProbeNew(int form, std::size_t size) {
    switch (form) {
    case 0: return operator new(size);
    case 1: return operator new[](size);
    case 2: return operator new(size, std::nothrow);
    case 3: return operator new[](size, std::nothrow);
    }
    return nullptr;
}

// The release forms, by number: 0 delete, 1 delete[], 2 sized delete, 3 sized delete[],
// 4 delete(nothrow), 5 delete[](nothrow).
extern "C" void ProbeDelete(int form, void* block, std::size_t size) {
    switch (form) {
    case 0: operator delete(block); break;
    case 1: operator delete[](block); break;
    case 2: operator delete(block, size); break;
    case 3: operator delete[](block, size); break;
    case 4: operator delete(block, std::nothrow); break;
    case 5: operator delete[](block, std::nothrow); break;
    }
}

// Requests that the containers cannot serve. Each ends the process; returning is a failure.
extern "C" void ProbeFail(const char* what) {
    std::string name(what);
    if (name == "vector-too-long") {
        std::vector<int> v;
        v.reserve(v.max_size() + 1);
    } else if (name == "string-out-of-range") {
        std::string s("ab");
        std::string tail = s.substr(3);
    } else if (name == "string-from-null") {
        const char* volatile null = nullptr;
        std::string s(null);
    } else if (name == "out-of-memory") {
        // More than any process can have, through the throwing form.
        void* volatile block = operator new(~static_cast<std::size_t>(0) / 2);
        operator delete(block);
    }
}
