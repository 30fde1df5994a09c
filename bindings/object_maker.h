// Who made a named object, as its security descriptor tells, and whether this process takes what
// it holds. The names of the published bindings are the session's, where any program may create
// a name first: only the owner and the mandatory label of an object tell a host's from another
// program's. Windows lets a process name as owner only its own user or its default owner (the
// user; Administrators when elevated), and give no label above its own integrity level, so that
// neither can be forged from below.
#pragma once

#include "platform/win32.h"

// This process as its token tells it: its user, its default owner and its integrity level (the
// RID of its label).
struct ProcessToken {
    BYTE user[SECURITY_MAX_SID_SIZE];
    BYTE owner[SECURITY_MAX_SID_SIZE];
    DWORD level;
};

// False when the token cannot be read.
bool ReadProcessToken(ProcessToken& token);

// The owner and the label of an object. An object without a label is read as medium, as Windows
// reads it.
struct ObjectMaker {
    bool hasOwner;
    BYTE owner[SECURITY_MAX_SID_SIZE];
    DWORD level;
};

// False when the handle may not read them (opened without READ_CONTROL).
bool ReadObjectMaker(HANDLE object, ObjectMaker& maker);

// What a module takes: owned by this user, by its default owner, or by Administrators (only an
// elevated program can make that the owner), and labelled at least at this process's level.
bool TrustedMaker(const ObjectMaker& maker, const ProcessToken& token);

// What a host takes over: made as it makes its own, by its default owner at its own level.
bool OwnMaker(const ObjectMaker& maker, const ProcessToken& token);
