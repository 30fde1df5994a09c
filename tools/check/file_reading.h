// How the tools read a binding file as the module reads kbkey.xml, and why they read nothing from
// one, in one set of words for kbkey's every command and for the hosts: kbkey check's diagnostic
// about the file as a whole ("FILE: error: the file cannot be opened: No such file or directory").
#pragma once

#include "tools/check/findings.h"
#include "tools/check/open_failure.h"
#include "xml/xml_file.h"

#include <cstddef>
#include <new>
#include <string>

// The diagnostic of a file that the module's reader refuses, because it begins with a less-than
// sign that no greater-than sign follows: at its first byte.
CheckDiagnostic RefusedDocumentDiagnostic();

// The diagnostic of a file that MapXmlFile did not hand over, for its status; at once after the
// call, so that the reason for a file that cannot be opened is the system's.
CheckDiagnostic UnmappedFileDiagnostic(XmlFileStatus status, const char* path);

// The diagnostic of a file whose reading ran out of memory: size bytes are more than this program
// can hold what it makes of them in (as a 32-bit program may, with a file of millions of keys).
CheckDiagnostic TooLargeFileDiagnostic(size_t size);

// A diagnostic about the file as a whole.
CheckDiagnostic FileDiagnostic(const std::string& message);

// Reads the file at path as the module reads its binding file and hands its bytes to
// read(begin, end), which answers whether the module's reader takes them (false: it refuses the
// document). What is not a regular file (a folder, a named pipe, a device) is refused before it is
// opened, which for a named pipe would wait for a writer for ever. True when read took the bytes;
// false, with unread saying why, when nothing was read: the file is not there or not a file, is
// empty, cannot be mapped, is refused, or read ran out of memory (std::bad_alloc, caught here,
// while the file is still mapped, so that it is released all the same).
template <class Read>
bool ReadBindingFile(const char* path, Read read, CheckDiagnostic& unread) {
    const std::string notRegular = NotRegularFileText(path);
    if (!notRegular.empty()) {
        unread = FileDiagnostic("the file cannot be opened: " + notRegular);
        return false;
    }
    bool taken = false;
    bool outOfMemory = false;
    size_t size = 0;
    const XmlFileStatus status = MapXmlFile(path, [&](const char* begin, const char* end) {
        size = static_cast<size_t>(end - begin);
        try {
            taken = read(begin, end);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (status != XmlFileStatus::Mapped) {
        unread = UnmappedFileDiagnostic(status, path);
        return false;
    }
    if (outOfMemory) {
        unread = TooLargeFileDiagnostic(size);
        return false;
    }
    if (!taken) unread = RefusedDocumentDiagnostic();
    return taken;
}
