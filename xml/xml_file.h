// Loading an XML file into a document tree.
#pragma once

#include "xml/xml_builder.h"

class XmlNode;

// Scans [begin, end) with the builder's handlers into a new document root. Null when the root
// cannot be allocated or the range begins with a less-than sign that no greater-than sign follows.
// The caller owns the returned root and deletes it.
XmlNode* BuildXmlDocument(const char* begin, const char* end);

// The same build, watched by observer (XmlBuildObserver): the same root or null.
XmlNode* BuildXmlDocument(const char* begin, const char* end, const XmlBuildObserver& observer);

// Whether MapXmlFile could hand over the file's bytes, and why not.
enum class XmlFileStatus {
    Mapped,
    CannotOpen,  // CreateFileA failed; nothing was called after it, so GetLastError still tells why
    Empty,
    TooLarge,    // 4 GiB or larger, or its size cannot be had
    CannotMap,   // the mapping or the view failed
};

// Maps the file read-only, calls read(user, begin, end) with its bytes, which stay valid until read
// returns, and releases the file before it returns itself. Unless it is Mapped, read is not
// called; nothing is left open either way.
XmlFileStatus MapXmlFile(const char* path, void (*read)(void* user, const char* begin, const char* end), void* user);

// Maps the file read-only, builds its document and releases the file before it returns.
// Null when the file cannot be opened, is empty or 4 GiB or larger, cannot be mapped, or is refused
// by BuildXmlDocument; nothing is left open or allocated then.
XmlNode* LoadXmlFile(const char* path);
