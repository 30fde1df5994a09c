// Writing the published bindings (binding_publisher.h), for the hosts alone.
#include "bindings/binding_publisher.h"

#include <cstring>

namespace {

// A section that the system backs, named; alreadyThere tells whether it existed before.
HANDLE CreateSection(const char* name, DWORD size, bool& alreadyThere, DWORD& error) {
    SetLastError(0);
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    error = GetLastError();
    alreadyThere = section != nullptr && error == ERROR_ALREADY_EXISTS;
    return section;
}

// How many generation numbers are tried when a section of that number is still there (held by a
// module after an earlier host ended at that number).
const int GenerationTries = 16;

}  // namespace

bool OpenPublisher(BindingPublisher& publisher, const char* path, DWORD& error) {
    std::memset(&publisher, 0, sizeof publisher);
    lstrcpynA(publisher.path, path, MAX_PATH);
    PublishedName name;
    CurrentSectionName(path, name);
    bool alreadyThere = false;
    publisher.sections.current = CreateSection(name, sizeof(PublishedCurrent), alreadyThere, error);
    if (publisher.sections.current == nullptr) return false;
    auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(publisher.sections.current, FILE_MAP_WRITE, 0, 0, 0));
    if (record == nullptr) {
        error = GetLastError();
        ClosePublisher(publisher);
        return false;
    }
    if (alreadyThere && std::memcmp(record->magic, PublishedMagic, sizeof PublishedMagic) == 0)
        publisher.published = static_cast<DWORD>(record->generation);
    else
        std::memcpy(record->magic, PublishedMagic, sizeof PublishedMagic);
    UnmapViewOfFile(record);
    error = 0;
    return true;
}

bool PublishBindings(BindingPublisher& publisher, const char* bytes, size_t size, DWORD& error) {
    if (size > 0x7FFFFFFFu - sizeof(PublishedHeader)) {
        error = 8;  // ERROR_NOT_ENOUGH_MEMORY
        return false;
    }
    const DWORD total = static_cast<DWORD>(sizeof(PublishedHeader) + size);
    HANDLE section = nullptr;
    DWORD generation = publisher.published;
    for (int tries = 0; section == nullptr && tries < GenerationTries; ++tries) {
        if (++generation == 0) generation = 1;
        PublishedName name;
        GenerationSectionName(publisher.path, generation, name);
        bool alreadyThere = false;
        section = CreateSection(name, total, alreadyThere, error);
        if (section == nullptr) return false;
        if (alreadyThere) {
            CloseHandle(section);
            section = nullptr;
        }
    }
    if (section == nullptr) return false;
    char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    if (view == nullptr) {
        error = GetLastError();
        CloseHandle(section);
        return false;
    }
    PublishedHeader header;
    std::memcpy(header.magic, PublishedMagic, sizeof PublishedMagic);
    header.generation = generation;
    header.size = static_cast<DWORD>(size);
    std::memcpy(view, &header, sizeof header);
    if (size > 0) std::memcpy(view + sizeof header, bytes, size);
    UnmapViewOfFile(view);

    // Named as the newest only now that it is whole: a module that reads the name finds it so.
    auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(publisher.sections.current, FILE_MAP_WRITE, 0, 0, 0));
    if (record == nullptr) {
        error = GetLastError();
        CloseHandle(section);
        return false;
    }
    InterlockedExchange(&record->generation, static_cast<LONG>(generation));
    UnmapViewOfFile(record);
    if (publisher.sections.generation != nullptr) CloseHandle(publisher.sections.generation);
    publisher.sections.generation = section;
    publisher.published = generation;
    error = 0;
    return true;
}

void ClosePublisher(BindingPublisher& publisher) { ReleasePublishedHold(publisher.sections); }
