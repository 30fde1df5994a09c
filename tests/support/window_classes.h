// A WindowClasses record from three class names, each cut to 255 bytes as the loader cuts them.
#pragma once

#include "bindings/binding_table.h"
#include "platform/win32.h"

inline WindowClasses MakeWindowClasses(const char* cls, const char* parentcls, const char* topcls) {
    WindowClasses w;
    lstrcpynA(w.cls, cls, sizeof w.cls);
    lstrcpynA(w.parentcls, parentcls, sizeof w.parentcls);
    lstrcpynA(w.topcls, topcls, sizeof w.topcls);
    return w;
}
