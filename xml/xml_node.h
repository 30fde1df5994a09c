// The document tree: XmlNode elements with a name, one text, named attributes and owned children,
// and XmlChildCursor over the children of one name.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class XmlChildCursor;

// One element. It owns its children (destroyed with it, without recursion, so a deep tree cannot
// exhaust the stack) and its attributes; it does not know its parent. The root has an empty name.
class XmlNode {
public:
    XmlNode();
    XmlNode(const char* name, const char* text);
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Appends a new child with this name and an empty text; null (parent unchanged) when it
    // cannot be allocated.
    XmlNode* AddChild(const char* name);
    void SetAttribute(const char* name, const char* value);
    // Replaces the text by the first length bytes of text; length -1 means up to the NUL.
    void SetText(const char* text, unsigned length);

    // The same three for the builder, which holds names as pointer/length pairs and values and
    // texts as strings of its own: nothing is copied twice. A name ends at its first NUL, as the
    // NUL-terminated forms read it; value and text hold no NUL (the decoder stops at one).
    XmlNode* AddChild(const char* name, size_t nameLength);
    void SetAttribute(const char* name, size_t nameLength, std::string&& value);
    void SetText(std::string&& text) { text_ = std::move(text); }

    const std::string& GetName() const { return name_; }
    const char* GetText() const { return text_.c_str(); }
    XmlNode* FindChild(const char* name) const;
    XmlChildCursor GetChildren(const char* name) const;
    std::string GetAttribute(const char* name) const;
    const char* GetAttributeCStr(const char* name) const;

    // For tools that print a tree: the children in document order, the attributes in map order.
    const std::vector<XmlNode*>& Children() const { return children_; }
    const std::map<std::string, std::string>& Attributes() const { return attributes_; }

private:
    XmlNode(const char* name, size_t nameLength) : name_(name, nameLength) {}

    std::string name_;
    std::string text_;
    std::vector<XmlNode*> children_;
    std::map<std::string, std::string> attributes_;
};

// Walks the children of one element whose names equal filter (an empty filter matches every
// child). It points into the element's child list and must not outlive the element.
class XmlChildCursor {
public:
    XmlChildCursor(const std::vector<XmlNode*>& children, const char* filter);
    bool AtEnd() const { return position_ == children_->size(); }
    // The child at the position; the cursor moves on to the next match first. Not called at the end.
    XmlNode* Next();

private:
    void SkipToMatch();
    std::string filter_;
    const std::vector<XmlNode*>* children_;
    size_t position_;
};
