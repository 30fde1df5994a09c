// A program that tries to supply, block or replace the bindings that a host publishes, as any
// program of the session could: it makes the session's names itself, without a security
// descriptor of its own, and holds them until it is ended.
//
//   test_squatter before BINDING_PATH        before the host starts: the section that names the
//                                             newest generation, naming a generation of its own
//   test_squatter newer BINDING_PATH MODULE  after the host published: a newer generation of its
//                                             own, named as the newest, and every module told
//   test_squatter names BINDING_PATH         the names of the next 16 generations, as a host
//                                             without random tags would choose them
//   test_squatter event BINDING_PATH         the name of the section that names the newest
//                                             generation, taken by an event
//
// Its own generation binds C-f to LEFT and C-b to a sequence that feeds back into C-b, which a
// host would refuse. It prints "took NAME" for each name it made, then "ready", or
// "test_squatter: error: WHAT" with exit status 1; then it holds what it made until ended.
#include <windows.h>

#include "bindings/published_bindings.h"
#include "tools/common/win_util.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char Bindings[] =
    "<keybind><mode cls=\"Edit\">"
    "<command type=\"keyseq\" trigger=\"C-f\">LEFT</command>"
    "<command type=\"keyseq\" trigger=\"C-b\">x C-b</command>"
    "</mode></keybind>";

// A tag of its own: a squatter cannot know the host's.
const DWORD OwnTag = 0x5EED5EEDu;

int Fail(const std::string& what) {
    std::fprintf(stderr, "test_squatter: error: %s: %s\n", what.c_str(), SystemMessage(GetLastError()).c_str());
    return 1;
}

void Took(const char* name) {
    std::printf("took %s\n", name);
    std::fflush(stdout);
}

// A section of its own under name, size bytes, mapped for writing; null when it cannot be made.
char* MakeSection(const char* name, DWORD size) {
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (section == nullptr) return nullptr;
    Took(name);
    return static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
}

// Its own generation's section, with its bindings.
bool MakeGeneration(const char* path, DWORD generation) {
    PublishedName name;
    GenerationSectionName(path, generation, OwnTag, name);
    char* view = MakeSection(name, 4096);
    if (view == nullptr) return false;
    PublishedHeader header;
    std::memcpy(header.magic, PublishedMagic, sizeof PublishedMagic);
    header.generation = generation;
    header.size = sizeof Bindings - 1;
    std::memcpy(view, &header, sizeof header);
    std::memcpy(view + sizeof header, Bindings, sizeof Bindings - 1);
    return true;
}

void NameAsNewest(PublishedCurrent* record, DWORD generation) {
    std::memcpy(record->magic, PublishedMagic, sizeof PublishedMagic);
    InterlockedIncrement(&record->writing);
    InterlockedExchange(&record->tag, static_cast<LONG>(OwnTag));
    InterlockedExchange(&record->generation, static_cast<LONG>(generation));
    InterlockedIncrement(&record->writing);
}

int Before(const char* path) {
    PublishedName name;
    CurrentSectionName(path, name);
    auto* record = reinterpret_cast<PublishedCurrent*>(MakeSection(name, sizeof(PublishedCurrent)));
    if (record == nullptr) return Fail(std::string("cannot make ") + name);
    if (!MakeGeneration(path, 1)) return Fail("cannot make its generation");
    NameAsNewest(record, 1);
    return 0;
}

int Newer(const char* path, const char* module) {
    PublishedName name;
    CurrentSectionName(path, name);
    HANDLE current = OpenFileMappingA(FILE_MAP_WRITE | FILE_MAP_READ, FALSE, name);
    if (current == nullptr) return Fail(std::string("cannot open ") + name + " for writing");
    auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(current, FILE_MAP_WRITE, 0, 0, 0));
    if (record == nullptr) return Fail(std::string("cannot map ") + name + " for writing");
    const DWORD generation = static_cast<DWORD>(record->generation) + 1;
    if (!MakeGeneration(path, generation)) return Fail("cannot make its generation");
    NameAsNewest(record, generation);
    // The hint in the module's shared section: every program looks again at its next key-down.
    HMODULE loaded = LoadLibraryA(module);
    if (loaded == nullptr) return Fail(std::string("cannot load ") + module);
    typedef int (*Notify)();
    Notify notify = reinterpret_cast<Notify>(reinterpret_cast<void*>(GetProcAddress(loaded, "Keybind_NotifyBindings")));
    if (notify == nullptr || !notify()) return Fail("Keybind_NotifyBindings");
    return 0;
}

int Names(const char* path) {
    // Generation numbers as an earlier host counted them, alone and with the tags it could foresee.
    for (DWORD generation = 1; generation <= 17; ++generation) {
        PublishedName name;
        GenerationSectionName(path, generation, 0, name);
        if (MakeSection(name, 4096) == nullptr) return Fail(std::string("cannot make ") + name);
        GenerationSectionName(path, generation, OwnTag, name);
        if (MakeSection(name, 4096) == nullptr) return Fail(std::string("cannot make ") + name);
    }
    return 0;
}

int Event(const char* path) {
    PublishedName name;
    CurrentSectionName(path, name);
    if (CreateEventA(nullptr, TRUE, FALSE, name) == nullptr) return Fail(std::string("cannot make the event ") + name);
    Took(name);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: test_squatter before|newer|names|event BINDING_PATH [MODULE]\n");
        return 2;
    }
    const std::string form = argv[1];
    int status = 2;
    if (form == "before") status = Before(argv[2]);
    if (form == "newer" && argc == 4) status = Newer(argv[2], argv[3]);
    if (form == "names") status = Names(argv[2]);
    if (form == "event") status = Event(argv[2]);
    if (status != 0) return status;
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
