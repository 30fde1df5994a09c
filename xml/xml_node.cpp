// The document tree and its arena.
#include "xml/xml_node.h"

#include <new>

namespace {

const char EmptyString[] = "";

// Blocks of the arena: the first of 4 KB, each next one twice as large, up to 64 KB. A request
// larger than a block (a long text) gets a block of its own size.
const size_t FirstBlockSize = 4096;
const size_t LargestBlockSize = 65536;

// An element that gets a child mostly gets several (a mode holds its commands); one that has
// attributes mostly has two or three (a command's type and trigger). Lists grow twice as large
// each time they are full; the old list stays in the arena unused.
const uint32_t FirstChildCapacity = 4;
const uint32_t FirstAttributeCapacity = 2;

// Room for twice as many entries as the list holds, the entries copied over; count entries of T.
template <class T>
T* Regrown(XmlArena& arena, const T* list, uint32_t count, uint32_t& capacity, uint32_t first) {
    const uint32_t grown = capacity == 0 ? first : 2 * capacity;
    T* room = static_cast<T*>(arena.Allocate(grown * sizeof(T), alignof(T)));
    if (count != 0) std::memcpy(static_cast<void*>(room), list, count * sizeof(T));
    capacity = grown;
    return room;
}

}  // namespace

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

const char* XmlArena::NewName(const char* name, size_t& length) {
    const size_t cut = XmlNameLength(name, length);
    if (cut == 0) {
        length = 0;
        return EmptyString;
    }
    NameSlot& slot = names_[NameHash(name, cut)];
    if (cut != length) {
        length = cut;
        if (slot.name != nullptr && XmlSameName(std::string_view(slot.name, slot.length), std::string_view(name, cut)))
            return slot.name;
    }
    const char* copy = Copy(name, length);
    slot.name = copy;
    slot.length = length;
    return copy;
}

XmlNode::XmlNode()
    : arena_(nullptr), name_(EmptyString), text_(EmptyString), children_(nullptr), attributes_(nullptr),
      nameLength_(0), textLength_(0), childCount_(0), childCapacity_(0), attributeCount_(0),
      attributeCapacity_(0) {}

XmlNode::XmlNode(const char* name, const char* text) : XmlNode() {
    const size_t nameLength = std::strlen(name);
    if (nameLength != 0) {
        name_ = DocumentArena().Copy(name, nameLength);
        nameLength_ = static_cast<uint32_t>(nameLength);
    }
    SetText(text, static_cast<unsigned>(-1));
}

XmlNode::XmlNode(XmlArena* arena, const char* keptName, size_t nameLength)
    : arena_(arena), name_(keptName), text_(EmptyString), children_(nullptr),
      attributes_(nullptr), nameLength_(static_cast<uint32_t>(nameLength)), textLength_(0), childCount_(0),
      childCapacity_(0), attributeCount_(0), attributeCapacity_(0) {}

// The elements are all in the arena and own nothing else: giving the arena back frees the whole
// document at once, however deep, without walking it.
XmlNode::~XmlNode() {
    if (arena_ != nullptr && arena_->Owner() == this) delete arena_;
}

XmlArena& XmlNode::MakeArena() {
    arena_ = new XmlArena(this);
    return *arena_;
}

XmlNode* XmlNode::AppendChild(const char* name, size_t nameLength) {
    XmlArena* arena = arena_;
    if (arena == nullptr) {
        arena = new (std::nothrow) XmlArena(this);
        if (arena == nullptr) return nullptr;
        arena_ = arena;
    }
    void* memory = arena->TryAllocate(sizeof(XmlNode), alignof(XmlNode));
    if (memory == nullptr) return nullptr;
    const char* kept = arena->Name(name, nameLength);
    XmlNode* child = new (memory) XmlNode(arena, kept, nameLength);
    if (childCount_ == childCapacity_)
        children_ = Regrown(*arena, children_, childCount_, childCapacity_, FirstChildCapacity);
    children_[childCount_++] = child;
    return child;
}

size_t XmlNode::LowerBound(std::string_view name) const {
    size_t low = 0;
    size_t high = attributeCount_;
    const XmlNameLess less;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (less(attributes_[middle].Name(), name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const XmlAttribute* XmlNode::Find(std::string_view name) const {
    Settle();
    const size_t i = LowerBound(name);
    if (i < attributeCount_ && XmlSameName(attributes_[i].Name(), name)) return &attributes_[i];
    return nullptr;
}

const XmlAttribute* XmlNode::SetArenaAttribute(const char* name, size_t nameLength, const char* value,
                                               size_t valueLength) {
    // The name is taken from the table first: a name found there holds no NUL to cut it at.
    XmlArena& arena = DocumentArena();
    const char* kept = arena.Name(name, nameLength);
    const std::string_view key(kept, nameLength);
    // Attributes mostly come in the order of their names (type before trigger): one that sorts
    // after the last is appended without a search, and so is any to a long list out of order.
    size_t i = attributeCount_;
    if (i != 0 && !XmlNameLess()(attributes_[i - 1].Name(), key)) {
        if (XmlSameName(attributes_[i - 1].Name(), key))
            --i;
        else if ((attributeCapacity_ & Unsorted) == 0 && attributeCount_ < SortedInsertLimit)
            i = LowerBound(key);
        else
            attributeCapacity_ |= Unsorted;
    }
    if (i < attributeCount_ && XmlSameName(attributes_[i].Name(), key)) {
        attributes_[i].value = value;
        attributes_[i].valueLength = static_cast<uint32_t>(valueLength);
        return &attributes_[i];
    }
    uint32_t capacity = attributeCapacity_ & ~Unsorted;
    if (attributeCount_ == capacity) {
        attributes_ = Regrown(arena, attributes_, attributeCount_, capacity, FirstAttributeCapacity);
        attributeCapacity_ = capacity | (attributeCapacity_ & Unsorted);
    }
    for (size_t k = attributeCount_; k > i; --k) attributes_[k] = attributes_[k - 1];
    attributes_[i] = XmlAttribute{kept, value, static_cast<uint32_t>(nameLength), static_cast<uint32_t>(valueLength)};
    ++attributeCount_;
    return &attributes_[i];
}

// A merge sort from the bottom up, which keeps entries of the same name in the order they were
// set, into room from the arena; then of each run of the same name only the last entry stays.
void XmlNode::SortAttributes() const {
    const size_t n = attributeCount_;
    XmlAttribute* from = attributes_;
    XmlAttribute* to = static_cast<XmlAttribute*>(arena_->Allocate(n * sizeof(XmlAttribute), alignof(XmlAttribute)));
    XmlAttribute* room = to;
    const XmlNameLess less;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t middle = low + width < n ? low + width : n;
            const size_t high = middle + width < n ? middle + width : n;
            size_t l = low, r = middle, o = low;
            while (l < middle && r < high) to[o++] = less(from[r].Name(), from[l].Name()) ? from[r++] : from[l++];
            while (l < middle) to[o++] = from[l++];
            while (r < high) to[o++] = from[r++];
        }
        XmlAttribute* sorted = to;
        to = from;
        from = sorted;
    }
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k) {
        if (kept != 0 && XmlSameName(from[kept - 1].Name(), from[k].Name()))
            from[kept - 1] = from[k];
        else
            from[kept++] = from[k];
    }
    // The list is where the last pass left it: in its own room or in the new one.
    const uint32_t capacity = from == room ? static_cast<uint32_t>(n) : attributeCapacity_ & ~Unsorted;
    attributes_ = from;
    attributeCount_ = static_cast<uint32_t>(kept);
    attributeCapacity_ = capacity;
}

void XmlNode::SetAttribute(const char* name, const char* value) {
    const size_t length = std::strlen(value);
    SetArenaAttribute(name, std::strlen(name), DocumentArena().Copy(value, length), length);
}

void XmlNode::SetText(const char* text, unsigned length) {
    const size_t n = length == static_cast<unsigned>(-1) ? std::strlen(text) : length;
    SetArenaText(n != 0 ? DocumentArena().Copy(text, n) : EmptyString, n);
}

XmlNode* XmlNode::FindChild(const char* name) const {
    const std::string_view sought(name);
    for (uint32_t i = 0; i < childCount_; ++i)
        if (XmlSameName(children_[i]->GetName(), sought)) return children_[i];
    return nullptr;
}

XmlChildCursor XmlNode::GetChildren(const char* name) const { return XmlChildCursor(Children(), name); }

const char* XmlNode::GetAttributeCStr(const char* name) const {
    const XmlAttribute* a = Find(name);
    return a != nullptr ? a->value : EmptyString;
}

XmlChildCursor::XmlChildCursor(XmlSpan<XmlNode*> children, const char* filter)
    : filter_(filter ? filter : ""), children_(children), position_(0) {
    SkipToMatch();
}

XmlNode* XmlChildCursor::Next() {
    if (AtEnd()) return nullptr;  // no caller asks at the end; it stays there
    XmlNode* child = children_[position_];
    ++position_;
    SkipToMatch();
    return child;
}

void XmlChildCursor::SkipToMatch() {
    if (filter_.empty()) return;
    const size_t count = children_.size();
    while (position_ < count && !XmlSameName(children_[position_]->GetName(), filter_)) ++position_;
}
