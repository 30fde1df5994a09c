// The document tree: XmlNode elements with a name, one text, named attributes and owned children,
// and XmlChildCursor over the children of one name.
#pragma once

#include "xml/xml_name_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XmlChildCursor;

// The memory of the elements of one document and of their attribute entries: carved in order out
// of blocks taken from the heap, and given back all at once when the element that owns the arena
// is destroyed. A document's elements are made together and go together, so nothing is given back
// any earlier.
class XmlArena {
public:
    XmlArena() = default;
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    // size bytes aligned to align (a power of two). Allocate fails as operator new does;
    // TryAllocate answers null instead.
    void* Allocate(size_t size, size_t align) {
        if (void* p = Carve(size, align)) return p;
        return Grow(size, align, true);
    }
    void* TryAllocate(size_t size, size_t align) noexcept {
        if (void* p = Carve(size, align)) return p;
        return Grow(size, align, false);
    }

private:
    void* Carve(size_t size, size_t align) noexcept {
        size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cursor_)) & (align - 1);
        if (pad + size > static_cast<size_t>(limit_ - cursor_)) return nullptr;
        char* p = cursor_ + pad;
        cursor_ = p + size;
        return p;
    }
    void* Grow(size_t size, size_t align, bool orFail);

    void* blocks_ = nullptr;  // the newest block; each block begins with a pointer to the one before
    char* cursor_ = nullptr;  // the free part of the newest block
    char* limit_ = nullptr;
    size_t nextBlockSize_ = 0;
};

// The allocator of an element's attribute map: entries come from the arena of the element's
// document, named through the element's own pointer to it, so that an element that owns its arena
// can make it on first use. Allocation fails as std::allocator's does; deallocation does nothing,
// the arena gives everything back at once.
template <class T>
class XmlArenaAllocator {
public:
    typedef T value_type;
    explicit XmlArenaAllocator(XmlArena** arena) noexcept : arena_(arena) {}
    template <class U>
    XmlArenaAllocator(const XmlArenaAllocator<U>& other) noexcept : arena_(other.arena_) {}

    T* allocate(size_t n) {
        if (*arena_ == nullptr) *arena_ = new XmlArena;
        return static_cast<T*>((*arena_)->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, size_t) noexcept {}

    template <class U>
    bool operator==(const XmlArenaAllocator<U>& other) const noexcept { return arena_ == other.arena_; }
    template <class U>
    bool operator!=(const XmlArenaAllocator<U>& other) const noexcept { return arena_ != other.arena_; }

private:
    template <class U>
    friend class XmlArenaAllocator;
    XmlArena** arena_;
};

// Attribute name to value, ordered by the bytes of the names as unsigned values.
typedef std::map<std::string, std::string, XmlNameLess,
                 XmlArenaAllocator<std::pair<const std::string, std::string>>>
    XmlAttributeMap;

// The length of a name as a NUL-terminated string would have it: up to its first NUL.
inline size_t XmlNameLength(const char* name, size_t length) {
    const void* nul = std::memchr(name, '\0', length);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - name) : length;
}

// One element. It owns its children (destroyed with it, without recursion, so a deep tree cannot
// exhaust the stack) and its attributes; it does not know its parent. The root has an empty name.
// An element made by its constructor owns the arena from which its descendants and all their
// attribute entries are taken (made on first use); the elements that AddChild makes share it.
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
    // For tools that watch a build: whether the element has the attribute, and the name of the
    // one that SetAttribute(name, nameLength, ...) sets, as the element keeps it (null if none).
    bool HasAttribute(const char* name) const { return attributes_.find(std::string_view(name)) != attributes_.end(); }
    const std::string* FindAttributeName(const char* name, size_t nameLength) const {
        auto it = attributes_.find(std::string_view(name, XmlNameLength(name, nameLength)));
        return it == attributes_.end() ? nullptr : &it->first;
    }

    // For tools that print a tree: the children in document order, the attributes in map order.
    const std::vector<XmlNode*>& Children() const { return children_; }
    const XmlAttributeMap& Attributes() const { return attributes_; }

private:
    XmlNode(XmlArena* arena, const char* name, size_t nameLength);
    XmlArena* Arena() noexcept;  // this element's arena, made now if it owns one and has none yet
    XmlNode* AppendChild(const char* name, size_t nameLength);

    XmlArena* arena_;  // null until an element that owns its arena first needs it
    bool ownsArena_;
    std::string name_;
    std::string text_;
    std::vector<XmlNode*> children_;
    XmlAttributeMap attributes_;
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
