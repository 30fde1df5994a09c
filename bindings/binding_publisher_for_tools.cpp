// Writing the published bindings (binding_publisher.h), for the hosts alone.
#include "bindings/binding_publisher.h"

#include <cstddef>
#include <cstring>

namespace {

size_t SidLength(const BYTE* sid) { return 8 + 4 * static_cast<size_t>(sid[1]); }

// Appends an ACE of type, mask and sid to the ACL at acl (its header written already).
void AppendAce(BYTE* acl, BYTE type, DWORD mask, const BYTE* sid) {
    ACL* header = reinterpret_cast<ACL*>(acl);
    BYTE* ace = acl + header->AclSize;
    const WORD size = static_cast<WORD>(offsetof(ACCESS_ALLOWED_ACE, SidStart) + SidLength(sid));
    ACE_HEADER head = {type, 0, size};
    std::memcpy(ace, &head, sizeof head);
    std::memcpy(ace + sizeof head, &mask, sizeof mask);
    std::memcpy(ace + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, SidLength(sid));
    header->AclSize = static_cast<WORD>(header->AclSize + size);
    ++header->AceCount;
}

void StartAcl(BYTE* acl) {
    ACL header = {ACL_REVISION, 0, sizeof(ACL), 0, 0};
    std::memcpy(acl, &header, sizeof header);
}

// S-1-5-18, and a label S-1-16-level.
const BYTE LocalSystem[12] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
void LabelSid(DWORD level, BYTE (&sid)[12]) {
    const BYTE head[8] = {1, 1, 0, 0, 0, 0, 0, 16};
    std::memcpy(sid, head, sizeof head);
    std::memcpy(sid + 8, &level, sizeof level);
}

// A section that the system backs, named, made with the host's security; alreadyThere tells
// whether it existed before (and was opened, with the access the host asked for).
HANDLE CreateSection(HostSecurity& security, const char* name, DWORD size, bool& alreadyThere, DWORD& error) {
    SetLastError(0);
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, &security.attributes, PAGE_READWRITE, 0, size, name);
    error = GetLastError();
    alreadyThere = section != nullptr && error == ERROR_ALREADY_EXISTS;
    return section;
}

// How many tags are drawn for a generation while a section of its name is there: only a draw that
// came out twice, or a host that was told its random numbers, meets one.
const int TagTries = 16;

DWORD DrawTag() {
    DWORD tag = 0;
    BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&tag), sizeof tag, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return tag;
}

}  // namespace

bool MakeHostSecurity(HostSecurity& security) {
    std::memset(&security, 0, sizeof security);
    if (!ReadProcessToken(security.token)) return false;
    StartAcl(security.dacl);
    AppendAce(security.dacl, ACCESS_ALLOWED_ACE_TYPE, GENERIC_ALL, security.token.user);
    AppendAce(security.dacl, ACCESS_ALLOWED_ACE_TYPE, GENERIC_ALL, LocalSystem);
    BYTE label[12];
    LabelSid(security.token.level, label);
    StartAcl(security.sacl);
    AppendAce(security.sacl, SYSTEM_MANDATORY_LABEL_ACE_TYPE, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, label);
    InitializeSecurityDescriptor(&security.descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&security.descriptor, TRUE, reinterpret_cast<PACL>(security.dacl), FALSE);
    SetSecurityDescriptorSacl(&security.descriptor, TRUE, reinterpret_cast<PACL>(security.sacl), FALSE);
    security.attributes.nLength = sizeof security.attributes;
    security.attributes.lpSecurityDescriptor = &security.descriptor;
    security.attributes.bInheritHandle = FALSE;
    return true;
}

bool OpenPublisher(BindingPublisher& publisher, const char* path, DWORD& error) {
    std::memset(&publisher, 0, sizeof publisher);
    lstrcpynA(publisher.path, path, MAX_PATH);
    CurrentSectionName(path, publisher.refusedName);
    if (!MakeHostSecurity(publisher.security)) {
        error = GetLastError();
        return false;
    }
    bool alreadyThere = false;
    publisher.sections.current =
        CreateSection(publisher.security, publisher.refusedName, sizeof(PublishedCurrent), alreadyThere, error);
    if (publisher.sections.current == nullptr) return false;
    if (alreadyThere) {
        // Left by an earlier host of this user and level, it is taken over; made by anything else,
        // it is not: its maker could write it, and the modules do not trust it.
        if (!ReadObjectMaker(publisher.sections.current, publisher.maker) ||
            !OwnMaker(publisher.maker, publisher.security.token)) {
            publisher.foundOther = true;
            ClosePublisher(publisher);
            error = ERROR_ALREADY_EXISTS;
            return false;
        }
    }
    auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(publisher.sections.current, FILE_MAP_WRITE, 0, 0, 0));
    if (record == nullptr) {
        error = GetLastError();
        ClosePublisher(publisher);
        return false;
    }
    if (alreadyThere && std::memcmp(record->magic, PublishedMagic, sizeof PublishedMagic) == 0) {
        publisher.published = static_cast<DWORD>(record->generation);
        // An earlier host that ended while it wrote the record left it odd.
        if ((record->writing & 1) != 0) InterlockedIncrement(&record->writing);
    } else {
        std::memcpy(record->magic, PublishedMagic, sizeof PublishedMagic);
    }
    UnmapViewOfFile(record);
    publisher.refusedName[0] = '\0';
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
    DWORD generation = publisher.published + 1;
    if (generation == 0) generation = 1;
    DWORD tag = 0;
    for (int tries = 0; section == nullptr && tries < TagTries; ++tries) {
        tag = DrawTag();
        PublishedName name;
        GenerationSectionName(publisher.path, generation, tag, name);
        bool alreadyThere = false;
        section = CreateSection(publisher.security, name, total, alreadyThere, error);
        // Another object under the name: another tag.
        if (alreadyThere) {
            CloseHandle(section);
            section = nullptr;
        } else if (section == nullptr && error != ERROR_INVALID_HANDLE && error != ERROR_ACCESS_DENIED) {
            return false;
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
    InterlockedIncrement(&record->writing);
    InterlockedExchange(&record->tag, static_cast<LONG>(tag));
    InterlockedExchange(&record->generation, static_cast<LONG>(generation));
    InterlockedIncrement(&record->writing);
    UnmapViewOfFile(record);
    if (publisher.sections.generation != nullptr) CloseHandle(publisher.sections.generation);
    publisher.sections.generation = section;
    publisher.published = generation;
    error = 0;
    return true;
}

void ClosePublisher(BindingPublisher& publisher) { ReleasePublishedHold(publisher.sections); }
