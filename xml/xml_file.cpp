// Loading an XML file: the file is mapped read-only and scanned once with the builder's handlers.
#include "xml/xml_file.h"

#include "platform/win32.h"
#include "xml/markup_scanner.h"
#include "xml/xml_builder.h"
#include "xml/xml_node.h"

#include <new>

namespace {

// ScanMarkup answers -2, -1 or 0; this is the result of a build whose root cannot be allocated.
const int NotScanned = 1;

// Scans [begin, end) with handlers, which build on builder, into a new root; null as
// BuildXmlDocument says. The scan's result and where it stopped go to *result and *next.
XmlNode* BuildWith(const char* begin, const char* end, XmlHandlers& handlers, XmlBuilder& builder, int* result,
                   const char** next) {
    XmlNode* root = new (std::nothrow) XmlNode();
    if (!root) return nullptr;
    builder.stack.push_back(root);
    *result = ScanMarkup(&handlers, begin, end, next);
    if (*result == 0) {
        // The range begins with a less-than sign that nothing closes: not a document at all.
        delete root;
        root = nullptr;
    }
    // The builder goes with whatever is still open on it; the elements belong to the root.
    return root;
}

}  // namespace

XmlNode* BuildXmlDocument(const char* begin, const char* end) {
    XmlBuilder builder;
    XmlHandlers handlers = MakeBuilderHandlers(&builder);
    int result = 0;
    const char* next = nullptr;
    return BuildWith(begin, end, handlers, builder, &result, &next);
}

XmlNode* BuildXmlDocument(const char* begin, const char* end, const XmlBuildObserver& observer) {
    XmlObservedBuilder observed;
    observed.observer = &observer;
    XmlHandlers handlers = MakeObservedBuilderHandlers(&observed);
    int result = NotScanned;
    const char* next = nullptr;
    XmlNode* root = BuildWith(begin, end, handlers, observed.builder, &result, &next);
    if (result != NotScanned && observer.onEnd) observer.onEnd(observer.user, result, next);
    return root;
}

XmlFileStatus MapXmlFile(const char* path, void (*read)(void* user, const char* begin, const char* end), void* user) {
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

    read(user, view, view + size);

    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return XmlFileStatus::Mapped;
}

namespace {

void BuildFromView(void* root, const char* begin, const char* end) {
    *static_cast<XmlNode**>(root) = BuildXmlDocument(begin, end);
}

}  // namespace

XmlNode* LoadXmlFile(const char* path) {
    // The tree holds copies of everything, so the view can go as soon as the scan is over.
    XmlNode* root = nullptr;
    MapXmlFile(path, BuildFromView, &root);
    return root;
}
