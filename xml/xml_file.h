// Loading an XML file into a document tree.
#pragma once

class XmlNode;

// Scans [begin, end) with the builder's handlers into a new document root. Null when the root
// cannot be allocated or the range begins with a less-than sign that no greater-than sign follows.
// The caller owns the returned root and deletes it.
XmlNode* BuildXmlDocument(const char* begin, const char* end);

// Maps the file read-only, builds its document and releases the file before it returns.
// Null when the file cannot be opened, is empty or 4 GiB or larger, cannot be mapped, or is refused
// by BuildXmlDocument; nothing is left open or allocated then.
XmlNode* LoadXmlFile(const char* path);
