// The host's side of the published bindings (published_bindings.h): it creates the sections and
// writes them, the modules only read them. Tools only; the module reads with
// ReadPublishedBindings.
//
// The names are the session's, where any program of the session may have created one first. The
// host makes every object with a security descriptor of its own (HostSecurity), takes over an
// object under one of its names only when it made it so (OwnMaker), and otherwise publishes
// nothing: the modules then read the binding file, as they do without a host.
#pragma once

#include "bindings/object_maker.h"
#include "bindings/published_bindings.h"
#include "platform/win32.h"

#include <cstddef>

// The security that a host gives what it creates: the DACL lets in this user and SYSTEM alone, and
// the mandatory label is the host's own integrity level (no write up), so that programs below it
// can neither change the bindings nor pass their own off as the host's. The owner is the token's
// default owner.
struct HostSecurity {
    SECURITY_ATTRIBUTES attributes;
    SECURITY_DESCRIPTOR descriptor;
    alignas(4) BYTE dacl[sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + SECURITY_MAX_SID_SIZE)];
    alignas(4) BYTE sacl[sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) - sizeof(DWORD) + SECURITY_MAX_SID_SIZE];
    ProcessToken token;
};

// Builds it for this process; attributes points at descriptor, which points into the rest, so it
// stays where it was built. False when the token cannot be read.
bool MakeHostSecurity(HostSecurity& security);

// What a host holds while it publishes for one binding file: the section that names the newest
// generation, and that generation's section, so that both last while the host runs (and, held by
// the modules too, after it).
struct BindingPublisher {
    char path[MAX_PATH];
    PublishedHold sections;
    DWORD published;  // the newest generation (0: none yet)
    HostSecurity security;
    // When OpenPublisher refused: the name it could not use, and whether an object of another
    // maker was found under it (who made it, in maker) or none could be opened at all.
    PublishedName refusedName;
    bool foundOther;
    ObjectMaker maker;
};

// Opens, or creates, the section that names the newest generation for the binding file at path;
// a section left by an earlier host of this user and level is taken over, and its generations are
// counted on from. False, with the system's error code, when the section cannot be had: another
// kind of object holds the name, or a section that another program made (ERROR_ALREADY_EXISTS,
// foundOther and maker set); refusedName says which name.
bool OpenPublisher(BindingPublisher& publisher, const char* path, DWORD& error);

// Publishes size bytes (a binding file as the host checked it; none: there is no file) as the next
// generation, under a name with a tag drawn at random, and names it as the newest once it is
// whole. False, with the system's error code, when its section cannot be made; nothing changes
// then.
bool PublishBindings(BindingPublisher& publisher, const char* bytes, size_t size, DWORD& error);

// Closes what the publisher holds. The modules that read the bindings keep their own handles.
void ClosePublisher(BindingPublisher& publisher);
