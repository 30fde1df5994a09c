// Loading an XML file into a document tree: the file is mapped read-only and scanned once.
#pragma once

#include "platform/win32.h"
#include "xml/markup_scanner.h"
#include "xml/xml_builder.h"
#include "xml/xml_node.h"

#include <new>

// Scans [begin, end) with scan, whose handlers build on builder, into a new document root: the
// build of BuildXmlDocument, with the builder's own handlers and ScanMarkup, and with those that
// watch them (xml_build_observer.h). scan(next) scans the range, puts where it stopped in *next and
// gives ScanMarkup's result, which goes to *result; when the root cannot be allocated nothing is
// scanned and both stay as they were.
template <class Scan>
XmlNode* BuildXmlDocumentWith(XmlBuilder& builder, Scan scan, int* result, const char** next) {
    XmlNode* root = new (std::nothrow) XmlNode();
    if (!root) return nullptr;
    builder.stack.push_back(root);
    *result = scan(next);
    if (*result == 0) {
        // The range begins with a less-than sign that nothing closes: not a document at all.
        delete root;
        root = nullptr;
    }
    // The builder goes with whatever is still open on it; the elements belong to the root.
    return root;
}

// Scans [begin, end) with the builder's handlers into a new document root. Null when the root
// cannot be allocated or the range begins with a less-than sign that no greater-than sign follows.
// The caller owns the returned root and deletes it.
XmlNode* BuildXmlDocument(const char* begin, const char* end);

// Whether MapXmlFile could hand over the file's bytes, and why not.
enum class XmlFileStatus {
    Mapped,
    CannotOpen,  // CreateFileA failed; nothing was called after it, so GetLastError still tells why
    Empty,
    TooLarge,    // 4 GiB or larger, or its size cannot be had
    CannotMap,   // the mapping or the view failed
};

// Maps the file read-only, calls read(begin, end) with its bytes, which stay valid until read
// returns, and releases the file before it returns itself. Unless it is Mapped, read is not
// called; nothing is left open either way. LoadXmlFile reads its file this way, and so does a tool
// that must read a file exactly as the module does.
template <class Read>
XmlFileStatus MapXmlFile(const char* path, Read read) {
    // Shared for reading only: while the file is read, nobody can change it underneath the view.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return XmlFileStatus::CannotOpen;

    DWORD sizeHigh = 0;
    const DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE || size == 0 || sizeHigh != 0) {
        CloseHandle(file);
        return size == 0 && sizeHigh == 0 ? XmlFileStatus::Empty : XmlFileStatus::TooLarge;
    }

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        CloseHandle(file);
        return XmlFileStatus::CannotMap;
    }

    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!view) {
        CloseHandle(mapping);
        CloseHandle(file);
        return XmlFileStatus::CannotMap;
    }

    read(view, view + size);

    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return XmlFileStatus::Mapped;
}

// Maps the file read-only, builds its document and releases the file before it returns.
// Null when the file cannot be opened, is empty or 4 GiB or larger, cannot be mapped, or is refused
// by BuildXmlDocument; nothing is left open or allocated then.
XmlNode* LoadXmlFile(const char* path);
