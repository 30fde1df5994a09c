// The document tree.
#include "xml/xml_node.h"

#include <cstring>
#include <new>

namespace {

const char EmptyString[] = "";

// The length of a name as a NUL-terminated string would have it: up to its first NUL.
size_t NameLength(const char* name, size_t length) {
    const void* nul = std::memchr(name, '\0', length);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - name) : length;
}

}  // namespace

XmlNode::XmlNode() = default;

XmlNode::XmlNode(const char* name, const char* text) : name_(name), text_(text) {}

// Destroys the subtree depth first, the last child first, without recursion and without
// allocating: on the way down, the slot of the parent that held the child being entered is
// borrowed to remember the parent's own parent (the child itself is known: it is the element being
// worked on). On the way up the slot is dropped and the emptied child freed. Each freed element
// has no children left, so its own destructor does no further work.
XmlNode::~XmlNode() {
    XmlNode* node = this;
    XmlNode* parent = nullptr;  // the element whose last slot led to node; its slot holds its own parent
    for (;;) {
        if (!node->children_.empty()) {
            XmlNode* child = node->children_.back();
            if (child->children_.empty()) {
                node->children_.pop_back();
                delete child;
            } else {
                node->children_.back() = parent;
                parent = node;
                node = child;
            }
            continue;
        }
        if (node == this) break;
        XmlNode* emptied = node;
        node = parent;
        parent = node->children_.back();
        node->children_.pop_back();
        delete emptied;
    }
}

XmlNode* XmlNode::AddChild(const char* name) {
    XmlNode* child = new (std::nothrow) XmlNode(name, EmptyString);
    if (!child) return nullptr;
    children_.push_back(child);
    return child;
}

XmlNode* XmlNode::AddChild(const char* name, size_t nameLength) {
    XmlNode* child = new (std::nothrow) XmlNode(name, NameLength(name, nameLength));
    if (!child) return nullptr;
    children_.push_back(child);
    return child;
}

void XmlNode::SetAttribute(const char* name, const char* value) { attributes_[name] = value; }

void XmlNode::SetAttribute(const char* name, size_t nameLength, std::string&& value) {
    std::string key(name, NameLength(name, nameLength));
    auto it = attributes_.lower_bound(key);
    if (it != attributes_.end() && it->first == key)
        it->second = std::move(value);
    else
        attributes_.emplace_hint(it, std::move(key), std::move(value));
}

void XmlNode::SetText(const char* text, unsigned length) {
    if (length == static_cast<unsigned>(-1))
        text_.assign(text);
    else
        text_.assign(text, length);
}

XmlNode* XmlNode::FindChild(const char* name) const {
    for (XmlNode* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

XmlChildCursor XmlNode::GetChildren(const char* name) const { return XmlChildCursor(children_, name); }

std::string XmlNode::GetAttribute(const char* name) const {
    auto it = attributes_.lower_bound(name);
    if (it != attributes_.end() && it->first == name) return it->second;
    return std::string();
}

const char* XmlNode::GetAttributeCStr(const char* name) const {
    auto it = attributes_.lower_bound(name);
    if (it != attributes_.end() && it->first == name) return it->second.c_str();
    return EmptyString;
}

XmlChildCursor::XmlChildCursor(const std::vector<XmlNode*>& children, const char* filter)
    : filter_(filter ? filter : ""), children_(&children), position_(0) {
    SkipToMatch();
}

XmlNode* XmlChildCursor::Next() {
    if (AtEnd()) return nullptr;  // no caller asks at the end; it stays there
    XmlNode* child = (*children_)[position_];
    ++position_;
    SkipToMatch();
    return child;
}

void XmlChildCursor::SkipToMatch() {
    if (filter_.empty()) return;
    const size_t count = children_->size();
    while (position_ < count && (*children_)[position_]->GetName() != filter_) ++position_;
}
