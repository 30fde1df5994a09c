// Who made a named object (object_maker.h).
#include "bindings/object_maker.h"

#include <cstddef>
#include <cstring>

namespace {

const BYTE* SidAt(const void* sid) { return static_cast<const BYTE*>(sid); }

size_t SidLength(const BYTE* sid) { return 8 + 4 * static_cast<size_t>(sid[1]); }

// Copies the SID that the token information at the start of buffer points to.
bool CopyTokenSid(HANDLE token, TOKEN_INFORMATION_CLASS what, BYTE (&sid)[SECURITY_MAX_SID_SIZE]) {
    // Every class asked for here starts with the pointer to its SID, which follows in the buffer.
    alignas(8) BYTE buffer[sizeof(void*) * 2 + SECURITY_MAX_SID_SIZE];
    DWORD length = 0;
    if (!GetTokenInformation(token, what, buffer, sizeof buffer, &length)) return false;
    const BYTE* found = nullptr;
    std::memcpy(&found, buffer, sizeof found);
    if (found == nullptr || SidLength(found) > sizeof sid) return false;
    std::memcpy(sid, found, SidLength(found));
    return true;
}

// The last sub-authority of a SID: a user's or a label's RID.
DWORD LastPart(const BYTE* sid) {
    DWORD part = 0;
    if (sid[1] > 0) std::memcpy(&part, sid + 8 + 4 * (sid[1] - 1), 4);
    return part;
}

bool Same(const BYTE* a, const BYTE* b) { return SidLength(a) == SidLength(b) && std::memcmp(a, b, SidLength(a)) == 0; }

// S-1-5-32-544.
const BYTE Administrators[16] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};

}  // namespace

bool ReadProcessToken(ProcessToken& token) {
    HANDLE handle = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &handle)) return false;
    BYTE label[SECURITY_MAX_SID_SIZE];
    const bool read = CopyTokenSid(handle, TokenUser, token.user) && CopyTokenSid(handle, TokenOwner, token.owner) &&
                      CopyTokenSid(handle, TokenIntegrityLevel, label);
    CloseHandle(handle);
    token.level = read ? LastPart(label) : 0;
    return read;
}

bool ReadObjectMaker(HANDLE object, ObjectMaker& maker) {
    PSID owner = nullptr;
    PACL sacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, &owner,
                        nullptr, nullptr, &sacl, &descriptor) != 0)
        return false;
    maker.hasOwner = owner != nullptr && SidLength(SidAt(owner)) <= sizeof maker.owner;
    if (maker.hasOwner) std::memcpy(maker.owner, owner, SidLength(SidAt(owner)));
    maker.level = SECURITY_MANDATORY_MEDIUM_RID;
    if (sacl != nullptr) {
        const BYTE* ace = reinterpret_cast<const BYTE*>(sacl) + sizeof(ACL);
        for (WORD i = 0; i < sacl->AceCount; ++i) {
            const ACE_HEADER* header = reinterpret_cast<const ACE_HEADER*>(ace);
            if (header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
                maker.level = LastPart(ace + offsetof(SYSTEM_MANDATORY_LABEL_ACE, SidStart));
                break;
            }
            ace += header->AceSize;
        }
    }
    LocalFree(descriptor);
    return true;
}

bool TrustedMaker(const ObjectMaker& maker, const ProcessToken& token) {
    if (!maker.hasOwner || maker.level < token.level) return false;
    return Same(maker.owner, token.user) || Same(maker.owner, token.owner) || Same(maker.owner, Administrators);
}

bool OwnMaker(const ObjectMaker& maker, const ProcessToken& token) {
    return maker.hasOwner && maker.level == token.level && Same(maker.owner, token.owner);
}
