// The pieces of a binding-file check (binding_check.h), shared by the files that make it up:
// findings by byte offset, the scanned document with the position of every element, attribute
// and text, decoded values with the offset of each byte, and the checks on keys and modes.
#pragma once

#include "bindings/binding_table.h"
#include "tools/kbkey/binding_check.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The offset of a finding about the file as a whole, or of something that has no position.
const size_t NoOffset = static_cast<size_t>(-1);

// One finding at a byte offset into the checked bytes.
struct Finding {
    size_t offset;
    CheckSeverity severity;
    std::string message;
};

// The findings of one check, in the order they were made; sorted by offset at the end.
struct Findings {
    std::vector<Finding> all;
    void Error(size_t offset, std::string message) {
        all.push_back({offset, CheckSeverity::Error, std::move(message)});
    }
    void Warning(size_t offset, std::string message) {
        all.push_back({offset, CheckSeverity::Warning, std::move(message)});
    }
};

// Turns byte offsets of the checked bytes into lines and columns, both counted from 1.
class LineMap {
public:
    LineMap(const char* begin, const char* end);
    int Line(size_t offset) const;
    int Column(size_t offset) const;

private:
    std::vector<size_t> lineStarts_;
};

// Where one attribute of an element stands: the last of that name, which is the one the tree
// keeps; earlier is the name of an attribute of the same name before it, if there was one.
struct ScannedAttribute {
    size_t name;
    size_t value;
    size_t valueLength;
    size_t earlier;
};

// Where an element came from: its start tag, its attributes, its text (the last text run,
// which is the one the tree keeps) and whether an end tag closed it.
struct ScannedElement {
    size_t tag = NoOffset;  // the less-than sign of its start tag
    std::map<std::string, ScannedAttribute> attributes;
    size_t text = NoOffset;
    size_t textLength = 0;
    bool closed = false;
};

// The document tree that the module's scanner and builder make of the bytes, with the position of
// every element. root is null when the module refuses the bytes.
struct ScannedDocument {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::unique_ptr<XmlNode> root;
    std::unordered_map<const XmlNode*, ScannedElement> elements;

    // The element's positions; an element without any (the root) gets empty ones.
    const ScannedElement& At(const XmlNode* node) const;
};

// Builds the tree as BuildXmlDocument does, recording positions, and reports what the markup
// itself makes the module skip: mismatched end tags, a tag that the end of the file cuts off,
// attributes that are not read, comments that end early, skipped CDATA sections.
ScannedDocument ScanDocument(const char* begin, const char* end, const LineMap& lines, Findings& findings);

// A value or text as the builder decodes it, with the offset in the checked bytes of each byte.
struct DecodedText {
    std::string text;
    std::vector<size_t> from;
    size_t At(size_t index) const { return index < from.size() ? from[index] : (from.empty() ? NoOffset : from.back()); }
};

// Decodes length bytes at offset as the builder does. With findings, references that the module
// reads otherwise than XML would are reported.
DecodedText DecodeAt(const ScannedDocument& document, size_t offset, size_t length, Findings* findings);

// What a key specification is for: a trigger, or one key of a command's sequence.
enum class KeyRole { Trigger, SequenceKey };

// Reports what is wrong with one key specification (not empty) written at offset.
void CheckKeySpec(const std::string& keySpec, KeyRole role, size_t offset, Findings& findings);

// The name of a virtual key among the 49, or its code in hex.
std::string VirtualKeyName(int vk);

// Where a binding that takes effect was written: the trigger as written and its position.
struct CheckedBinding {
    std::string trigger;
    size_t offset;
};

// One mode of the table: where its element stands and which command wins for each trigger.
struct CheckedMode {
    size_t offset;
    std::map<KeyCode, CheckedBinding> bindings;
};

// Modes that an earlier mode hides in every window they accept, and modes that bind nothing.
void CheckModeOrder(const BindingModeList& table, const std::vector<CheckedMode>& modes,
                    const LineMap& lines, Findings& findings);

// Triggers whose keys press that trigger again, directly or through other bindings of the same
// mode. True when there is one.
bool CheckFeedback(const BindingModeList& table, const std::vector<CheckedMode>& modes,
                   const LineMap& lines, Findings& findings);

// Why the file at path cannot be opened for reading, in the system's words.
std::string OpenFailureText(const char* path);

// "line N" for an offset, as the messages name other places.
std::string LineOf(const LineMap& lines, size_t offset);
