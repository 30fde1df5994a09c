// The simulated Win32 layer's security: the calling process's token, the owner and label that a
// named section carries, the security descriptors that a host builds, and the random numbers it
// draws (sim_win32.h).
#include "platform/sim_machine.h"

#include <cstring>
#include <random>
#include <thread>

using namespace sim_machine;

namespace {

// A SID, byte for byte: revision 1, the authority, the sub-authorities.
std::string MakeSid(BYTE authority, std::initializer_list<DWORD> parts) {
    // Eight fixed bytes come before the sub-authorities, which take four each, so five parts make
    // 8 + 4 * 5 = 28 bytes. The authority is a six-byte big-endian number in bytes 2 to 7; one
    // that fits a BYTE needs only byte 7, and the fill leaves the others zero.
    std::string sid(8 + 4 * parts.size(), '\0');
    sid[0] = 1;
    sid[1] = static_cast<char>(parts.size());
    sid[7] = static_cast<char>(authority);
    size_t at = 8;
    for (DWORD part : parts) {
        std::memcpy(&sid[at], &part, 4);
        at += 4;
    }
    return sid;
}

// Authority 16 is the one for mandatory labels, and the level is its single sub-authority, which
// makes 12 bytes.
std::string LabelSid(DWORD level) { return MakeSid(16, {level}); }

// Byte 1 holds the number of sub-authorities and so gives the length. The pointer must not be
// null, and the whole SID must be readable behind it.
std::string SidBytes(PSID sid) {
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::string(reinterpret_cast<const char*>(bytes), 8 + 4 * static_cast<size_t>(bytes[1]));
}

// An elevated token gives what it creates to the Administrators group, not to its user.
std::string DefaultOwner() {
    return machine.tokenElevated ? sim::AdministratorsSid() : sim::UserSid(machine.tokenUser);
}

// The level of the first mandatory label in acl; 0 when it has none.
DWORD LabelOf(const ACL* acl) {
    if (acl == nullptr) return 0;
    const BYTE* ace = reinterpret_cast<const BYTE*>(acl) + sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        const ACE_HEADER* header = reinterpret_cast<const ACE_HEADER*>(ace);
        if (header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
            const BYTE* sid = ace + offsetof(SYSTEM_MANDATORY_LABEL_ACE, SidStart);
            DWORD level = 0;
            // The level is the last sub-authority: with one it lies at sid + 8, with two at sid +
            // 12.
            std::memcpy(&level, sid + 8 + 4 * (sid[1] - 1), 4);
            return level;
        }
        // Entries differ in length, so each one's own AceSize leads to the next.
        ace += header->AceSize;
    }
    return 0;
}

// What GetSecurityInfo hands out, freed with LocalFree: the descriptor and the bytes it points to.
struct SecurityBlock {
    // It comes first so that the block's address is also the descriptor's.
    SECURITY_DESCRIPTOR descriptor;
    alignas(4) BYTE owner[SECURITY_MAX_SID_SIZE];
    // The ACE structure already counts the SID's first four bytes as SidStart; the 8 more complete
    // a 12-byte label SID.
    alignas(4) BYTE sacl[sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) + 8];
};

}  // namespace

namespace sim {

void SetProcessToken(DWORD user, DWORD level, bool elevated) {
    machine.tokenUser = user;
    machine.tokenLevel = level;
    machine.tokenElevated = elevated;
}

std::string UserSid(DWORD user) { return MakeSid(5, {21, 1, 2, 3, user}); }
std::string AdministratorsSid() { return MakeSid(5, {32, 544}); }

// Returns false, with owner and label untouched, when no live section has the name.
bool SectionSecurity(const char* name, std::string& owner, DWORD& label) {
    std::lock_guard<std::mutex> hold(logLock);
    auto it = machine.sections.find(name);
    // An entry can outlast its section, so finding the name is not enough: lock() gives null once
    // the last holder is gone.
    std::shared_ptr<Section> found = it != machine.sections.end() ? it->second.lock() : nullptr;
    if (!found) return false;
    owner = found->owner;
    label = found->label;
    return true;
}

// Replaces whatever values were still waiting. BCryptGenRandom uses them in order, one for every
// four bytes or part of four, and then goes back to the random device.
void SetNextRandom(const std::vector<DWORD>& values) { machine.nextRandom = values; }

}  // namespace sim

namespace sim_machine {

// Works out the owner and label of a new object, starting from the token's defaults and then
// applying the caller's descriptor. False means that the token may not create it so; owner and
// label may have been changed even then.
bool NewObjectSecurity(LPSECURITY_ATTRIBUTES attributes, std::string& owner, DWORD& label) {
    owner = DefaultOwner();
    label = machine.tokenLevel;
    const auto* sd = attributes ? static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor) : nullptr;
    if (sd == nullptr) return true;
    if (sd->Owner != nullptr) {
        owner = SidBytes(sd->Owner);
        // Only the token's own user or its default owner may be named, so Administrators is
        // accepted just for an elevated token.
        if (owner != sim::UserSid(machine.tokenUser) && owner != DefaultOwner()) return false;
    }
    if (const DWORD given = LabelOf(sd->Sacl)) label = given;
    // A label may lower the object but not raise it above its creator: at token level 0x2000,
    // 0x1000 passes and 0x3000 is refused.
    return label <= machine.tokenLevel;
}

bool MayWrite(const Section& section) {
    // A section without a label counts as medium, as Windows treats unlabelled objects.
    const DWORD level = section.label != 0 ? section.label : sim::MediumLevel;
    return level <= machine.tokenLevel;
}

}  // namespace sim_machine

// ---- KERNEL ----

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (Logging()) Log("Sleep(" + std::to_string(dwMilliseconds) + ")");
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    // hMem must be a descriptor from GetSecurityInfo, or null, for which delete does nothing.
    delete static_cast<SecurityBlock*>(hMem);
    return nullptr;
}

// GetCurrentProcess, the pseudo-handle -1, is the desktop's (sim_desktop.cpp).

// ---- ADVAPI32 ----

BOOL WINAPI OpenProcessToken(HANDLE, DWORD, HANDLE* TokenHandle) {
    if (Logging()) Log("OpenProcessToken()");
    // A token is a FileObject without a file descriptor, so CloseHandle takes it like other
    // handles; the flag set next is what GetTokenInformation checks.
    auto* token = new FileObject{false, -1, 0};
    token->token = true;
    std::lock_guard<std::mutex> hold(logLock);
    ++machine.openFileObjects;
    *TokenHandle = token;
    return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, LPDWORD ReturnLength) {
    auto* token = static_cast<FileObject*>(TokenHandle);
    if (token == nullptr || !token->token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::string sid;
    size_t head = 0;
    switch (TokenInformationClass) {
    case TokenUser: sid = sim::UserSid(machine.tokenUser); head = sizeof(TOKEN_USER); break;
    case TokenOwner: sid = DefaultOwner(); head = sizeof(TOKEN_OWNER); break;
    case TokenIntegrityLevel: sid = LabelSid(machine.tokenLevel); head = sizeof(TOKEN_MANDATORY_LABEL); break;
    default: SetLastError(ERROR_INVALID_HANDLE); return FALSE;
    }
    const DWORD need = static_cast<DWORD>(head + sid.size());
    if (ReturnLength != nullptr) *ReturnLength = need;
    // This comes before any write, so a caller can pass a null buffer of length 0 to learn the
    // size, then call again with enough room.
    if (TokenInformationLength < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* out = static_cast<BYTE*>(TokenInformation);
    std::memset(out, 0, head);
    std::memcpy(out + head, sid.data(), sid.size());
    // The SID lies right behind the structure in the caller's buffer, so the pointer holds only
    // while that buffer stays where it is.
    PSID where = out + head;
    // Each of the three starts with the pointer to its SID.
    std::memcpy(out, &where, sizeof where);
    return TRUE;
}

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE, SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner,
                             PSID* ppsidGroup, PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
    auto* f = static_cast<FileObject*>(handle);
    if (Logging()) Log("GetSecurityInfo()");
    if (f == nullptr || f == INVALID_HANDLE_VALUE || !f->section) return ERROR_INVALID_HANDLE;
    if (!f->readControl) return ERROR_ACCESS_DENIED;
    // The parentheses zero the block, so an owner or SACL that was not asked for, or that the
    // section lacks, reads as null.
    auto* block = new SecurityBlock();
    std::string owner;
    DWORD label = 0;
    {
        // The lock covers just the copying; the block is then filled from the copies.
        std::lock_guard<std::mutex> hold(logLock);
        owner = f->section->owner;
        label = f->section->label;
    }
    block->descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    if ((SecurityInfo & OWNER_SECURITY_INFORMATION) != 0 && !owner.empty()) {
        std::memcpy(block->owner, owner.data(), owner.size());
        block->descriptor.Owner = block->owner;
    }
    if ((SecurityInfo & LABEL_SECURITY_INFORMATION) != 0 && label != 0) {
        const std::string sid = LabelSid(label);
        ACL* acl = reinterpret_cast<ACL*>(block->sacl);
        acl->AclRevision = ACL_REVISION;
        acl->AclSize = sizeof block->sacl;
        acl->AceCount = 1;
        auto* ace = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(block->sacl + sizeof(ACL));
        ace->Header.AceType = SYSTEM_MANDATORY_LABEL_ACE_TYPE;
        // The header and mask take 8 bytes and the SID 12, so the size is 20.
        ace->Header.AceSize = static_cast<WORD>(offsetof(SYSTEM_MANDATORY_LABEL_ACE, SidStart) + sid.size());
        ace->Mask = SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
        std::memcpy(&ace->SidStart, sid.data(), sid.size());
        block->descriptor.Sacl = acl;
    }
    // The owner and SACL pointers lead into the block itself and last only as long as it does.
    if (ppsidOwner != nullptr) *ppsidOwner = block->descriptor.Owner;
    if (ppsidGroup != nullptr) *ppsidGroup = nullptr;
    if (ppDacl != nullptr) *ppDacl = nullptr;
    if (ppSacl != nullptr) *ppSacl = block->descriptor.Sacl;
    if (ppSecurityDescriptor != nullptr)
        *ppSecurityDescriptor = block;
    else
        delete block;
    return 0;
}

// Whole SIDs are compared, so those with different numbers of sub-authorities are never equal.
BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) { return SidBytes(pSid1) == SidBytes(pSid2); }

DWORD WINAPI GetLengthSid(PSID pSid) { return static_cast<DWORD>(SidBytes(pSid).size()); }

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    // With owner and SACL null, NewObjectSecurity falls back to the token's defaults.
    std::memset(sd, 0, sizeof *sd);
    sd->Revision = static_cast<BYTE>(dwRevision);
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl, BOOL) {
    static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Dacl = bDaclPresent ? pDacl : nullptr;
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorSacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bSaclPresent, PACL pSacl, BOOL) {
    // Only the pointer is stored, so the ACL must stay alive until NewObjectSecurity has read its
    // label.
    static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Sacl = bSaclPresent ? pSacl : nullptr;
    return TRUE;
}

NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE, PUCHAR pbBuffer, ULONG cbBuffer, ULONG) {
    static std::random_device device;
    for (ULONG at = 0; at < cbBuffer; at += 4) {
        DWORD value = 0;
        {
            // The lock guards both the waiting values and the device, which all threads share.
            std::lock_guard<std::mutex> hold(logLock);
            if (!machine.nextRandom.empty()) {
                value = machine.nextRandom.front();
                machine.nextRandom.erase(machine.nextRandom.begin());
            } else {
                value = device();
            }
        }
        // The last value may be cut short: for 10 bytes the third round starts at 8 and copies
        // only 2.
        std::memcpy(pbBuffer + at, &value, cbBuffer - at < 4 ? cbBuffer - at : 4);
    }
    return 0;
}
