// The host's side of the published bindings (published_bindings.h): it creates the sections and
// writes them, the modules only read them. Tools only; the module reads with
// ReadPublishedBindings.
#pragma once

#include "bindings/published_bindings.h"
#include "platform/win32.h"

#include <cstddef>

// What a host holds while it publishes for one binding file: the section that names the newest
// generation, and that generation's section, so that both last while the host runs (and, held by
// the modules too, after it).
struct BindingPublisher {
    char path[MAX_PATH];
    PublishedHold sections;
    DWORD published;  // the newest generation (0: none yet)
};

// Opens, or creates, the section that names the newest generation for the binding file at path;
// a section left by an earlier host is taken over, and its generations are counted on from. False,
// with the system's error code, when the section cannot be had.
bool OpenPublisher(BindingPublisher& publisher, const char* path, DWORD& error);

// Publishes size bytes (a binding file as the host checked it; none: there is no file) as the next
// generation, and names it as the newest once it is whole. False, with the system's error code,
// when its section cannot be made; nothing changes then.
bool PublishBindings(BindingPublisher& publisher, const char* bytes, size_t size, DWORD& error);

// Closes what the publisher holds. The modules that read the bindings keep their own handles.
void ClosePublisher(BindingPublisher& publisher);
