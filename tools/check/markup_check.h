// The check of the markup: the document built by the module's reader through its observer, with
// where each element, attribute and text came from, and what the markup makes the reader skip.
#pragma once

#include "tools/check/decoded_text.h"
#include "tools/check/findings.h"
#include "xml/xml_build_observer.h"
#include "xml/xml_node.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Where an attribute of an element stands: the last of its name, which is the one the element
// keeps. earlier is the name of an attribute of the same name before it in the tag, if any.
struct AttributeSource {
    size_t name;
    size_t value;  // the first byte after the opening quote
    std::vector<XmlSourceSpan> spans;
    size_t earlier;
};

// Where an element came from: its start tag, its attributes by the names the element keeps, its
// text (the last text run, which is the one the element keeps) and whether an end tag closed it.
struct ElementSource {
    size_t tag = NoOffset;  // the less-than sign of its start tag
    std::map<std::string, AttributeSource> attributes;
    size_t text = NoOffset;
    size_t textLength = 0;
    std::vector<XmlSourceSpan> textSpans;
    bool closed = false;
};

// The document that the module's reader builds of the checked bytes, with where each element came
// from. root is null when the reader refuses the bytes.
struct DocumentSource {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::unique_ptr<XmlNode> root;
    std::unordered_map<const XmlNode*, ElementSource> elements;
    // The file ends inside a tag or a reference, or before its first top-level element is closed:
    // it may be cut off, and what is missing from it is not known.
    bool cutOff = false;

    // The element's positions; an element without any (the root) gets empty ones.
    const ElementSource& At(const XmlNode* node) const;
    // An attribute's value or an element's text as the element keeps it, with the offset of each
    // byte; references that the reader takes otherwise than XML are reported.
    DecodedText Value(const XmlNode* node, const char* name, Findings& findings) const;
    DecodedText Text(const XmlNode* node, Findings& findings) const;
    // Where an attribute's value starts; the element's tag when it has no such attribute.
    size_t ValueOffset(const XmlNode* node, const char* name) const;
    // The first byte of the element's text that is not whitespace.
    size_t TextOffset(const XmlNode* node) const;
};

// Builds the document with BuildXmlDocument, noting positions, and reports what the markup itself
// makes the reader skip or read otherwise than XML: end tags that close nothing, a tag that the end
// of the file cuts off, attributes that are not read, comments that end early, skipped CDATA
// sections, and elements that the file leaves open.
DocumentSource ReadDocument(const char* begin, const char* end, const LineMap& lines, Findings& findings);
