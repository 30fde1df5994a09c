// The document tree.
#include "xml/xml_node.h"

#include <cstring>
#include <new>
#include <tuple>

namespace {

const char EmptyString[] = "";

}  // namespace

// Blocks of the arena: the first of 4 KB, each next one twice as large, up to 64 KB.
const size_t FirstBlockSize = 4096;
const size_t LargestBlockSize = 65536;

// An element that gets a child mostly gets several (a mode holds its commands): room for sixteen
// at once spares the growth from one to two to four and on. The tree lives only while it is read.
const size_t FirstChildCapacity = 16;

XmlArena::~XmlArena() {
    while (blocks_ != nullptr) {
        void* previous = *static_cast<void**>(blocks_);
        ::operator delete(blocks_);
        blocks_ = previous;
    }
}

void* XmlArena::Grow(size_t size, size_t align, bool orFail) {
    size_t blockSize = nextBlockSize_ != 0 ? nextBlockSize_ : FirstBlockSize;
    const size_t need = sizeof(void*) + align + size;  // room for the link, the padding and the request
    if (blockSize < need) blockSize = need;
    void* block = orFail ? ::operator new(blockSize) : ::operator new(blockSize, std::nothrow);
    if (block == nullptr) return nullptr;
    *static_cast<void**>(block) = blocks_;
    blocks_ = block;
    cursor_ = static_cast<char*>(block) + sizeof(void*);
    limit_ = static_cast<char*>(block) + blockSize;
    nextBlockSize_ = blockSize < LargestBlockSize ? 2 * blockSize : LargestBlockSize;
    return Carve(size, align);
}

XmlNode::XmlNode()
    : arena_(nullptr), ownsArena_(true),
      attributes_(XmlAttributeMap::key_compare(), XmlAttributeMap::allocator_type(&arena_)) {}

XmlNode::XmlNode(const char* name, const char* text)
    : arena_(nullptr), ownsArena_(true), name_(name), text_(text),
      attributes_(XmlAttributeMap::key_compare(), XmlAttributeMap::allocator_type(&arena_)) {}

XmlNode::XmlNode(XmlArena* arena, const char* name, size_t nameLength)
    : arena_(arena), ownsArena_(false), name_(name, nameLength),
      attributes_(XmlAttributeMap::key_compare(), XmlAttributeMap::allocator_type(&arena_)) {}

// Destroys the subtree depth first, the last child first, without recursion and without
// allocating: on the way down, the slot of the parent that held the child being entered is
// borrowed to remember the parent's own parent (the child itself is known: it is the element being
// worked on). On the way up the slot is dropped and the emptied child destroyed. Each destroyed
// element has no children left, so its own destructor does no further work; its memory belongs to
// the arena, which the element that owns it gives back last.
XmlNode::~XmlNode() {
    XmlNode* node = this;
    XmlNode* parent = nullptr;  // the element whose last slot led to node; its slot holds its own parent
    for (;;) {
        if (!node->children_.empty()) {
            XmlNode* child = node->children_.back();
            if (child->children_.empty()) {
                node->children_.pop_back();
                child->~XmlNode();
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
        emptied->~XmlNode();
    }
    if (ownsArena_) {
        attributes_.clear();  // its entries live in the arena too
        delete arena_;
    }
}

XmlArena* XmlNode::Arena() noexcept {
    if (arena_ == nullptr && ownsArena_) arena_ = new (std::nothrow) XmlArena;
    return arena_;
}

XmlNode* XmlNode::AppendChild(const char* name, size_t nameLength) {
    XmlArena* arena = Arena();
    void* memory = arena != nullptr ? arena->TryAllocate(sizeof(XmlNode), alignof(XmlNode)) : nullptr;
    if (memory == nullptr) return nullptr;
    XmlNode* child = new (memory) XmlNode(arena, name, nameLength);
    if (children_.capacity() == 0) children_.reserve(FirstChildCapacity);
    children_.push_back(child);
    return child;
}

XmlNode* XmlNode::AddChild(const char* name) { return AppendChild(name, std::strlen(name)); }

XmlNode* XmlNode::AddChild(const char* name, size_t nameLength) {
    return AppendChild(name, XmlNameLength(name, nameLength));
}

void XmlNode::SetAttribute(const char* name, const char* value) { attributes_[name] = value; }

void XmlNode::SetAttribute(const char* name, size_t nameLength, std::string&& value) {
    // The name is looked up as a view and copied only into the entry that a new name needs.
    const std::string_view key(name, XmlNameLength(name, nameLength));
    auto it = attributes_.lower_bound(key);
    if (it != attributes_.end() && !attributes_.key_comp()(key, it->first))
        it->second = std::move(value);
    else
        attributes_.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key.data(), key.size()),
                                 std::forward_as_tuple(std::move(value)));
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
    const std::string_view key(name);
    auto it = attributes_.lower_bound(key);
    if (it != attributes_.end() && it->first == key) return it->second;
    return std::string();
}

const char* XmlNode::GetAttributeCStr(const char* name) const {
    const std::string_view key(name);
    auto it = attributes_.lower_bound(key);
    if (it != attributes_.end() && it->first == key) return it->second.c_str();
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
