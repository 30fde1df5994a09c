// Loading an XML file: the file is mapped read-only and scanned once with the builder's handlers.
#include "xml/xml_file.h"

XmlNode* BuildXmlDocument(const char* begin, const char* end) {
    XmlBuilder builder;
    XmlHandlers handlers = MakeBuilderHandlers(&builder);
    int result = 0;
    const char* next = nullptr;
    const auto scan = [&handlers, begin, end](const char** stop) { return ScanMarkup(&handlers, begin, end, stop); };
    return BuildXmlDocumentWith(builder, scan, &result, &next);
}

XmlNode* LoadXmlFile(const char* path) {
    // The tree holds copies of everything, so the view can go as soon as the scan is over.
    XmlNode* root = nullptr;
    MapXmlFile(path, [&root](const char* begin, const char* end) { root = BuildXmlDocument(begin, end); });
    return root;
}
