// Loading an XML file: the file is mapped read-only and scanned once with the builder's handlers.
#include "xml/xml_file.h"

#include "platform/win32.h"
#include "xml/markup_scanner.h"
#include "xml/xml_builder.h"
#include "xml/xml_node.h"

#include <new>

XmlNode* BuildXmlDocument(const char* begin, const char* end) {
    XmlBuilder builder;
    XmlHandlers handlers = MakeBuilderHandlers(&builder);
    XmlNode* root = new (std::nothrow) XmlNode();
    if (!root) return nullptr;
    builder.stack.push_back(root);
    const char* next = nullptr;
    if (ScanMarkup(&handlers, begin, end, &next) == 0) {
        // The range begins with a less-than sign that nothing closes: not a document at all.
        delete root;
        root = nullptr;
    }
    // The builder goes with whatever is still open on it; the elements belong to the root.
    return root;
}

XmlNode* LoadXmlFile(const char* path) {
    // Shared for reading only: while the file is read, nobody can change it underneath the view.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;

    DWORD sizeHigh = 0;
    const DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE || size == 0 || sizeHigh != 0) {
        CloseHandle(file);
        return nullptr;
    }

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        CloseHandle(file);
        return nullptr;
    }

    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!view) {
        CloseHandle(mapping);
        CloseHandle(file);
        return nullptr;
    }

    // The tree holds copies of everything, so the view can go as soon as the scan is over.
    XmlNode* root = BuildXmlDocument(view, view + size);

    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return root;
}
