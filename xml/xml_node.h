// The document tree: XmlNode elements with a name, one text, named attributes and children, all
// held in one XmlArena per document, and XmlChildCursor over the children of one name.
#pragma once

#include "xml/xml_name_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

class XmlNode;

// Copies count bytes. The names and values of a binding file are a few bytes long: they are
// copied in line, eight or four bytes at a time, rather than through a call to memcpy.
inline void XmlCopyBytes(char* to, const char* from, size_t count) {
    if (count >= 8 && count <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4 && count < 8) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count < 4) {
        for (size_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, count);
    }
}

inline uint64_t XmlLoad8(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline uint32_t XmlLoad4(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// Whether two names are the same bytes, compared in line: eight or four bytes at a time, the last
// group overlapping the one before it.
inline bool XmlSameName(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (XmlLoad8(x + i) != XmlLoad8(y + i)) return false;
        return XmlLoad8(x + n - 8) == XmlLoad8(y + n - 8);
    }
    if (n >= 4) return XmlLoad4(x) == XmlLoad4(y) && XmlLoad4(x + n - 4) == XmlLoad4(y + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// The length of a name as a NUL-terminated string would have it: up to its first NUL. A name
// mostly holds none, which eight or four bytes at a time tell; only a group that holds one is
// looked at byte by byte.
inline size_t XmlNameLength(const char* name, size_t length) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    bool clear = true;
    if (length >= 8) {
        for (size_t i = 0; clear && i + 8 < length; i += 8) {
            const uint64_t w = XmlLoad8(name + i);
            clear = ((w - ones) & ~w & highs) == 0;
        }
        const uint64_t last = XmlLoad8(name + length - 8);
        clear = clear && ((last - ones) & ~last & highs) == 0;
    } else if (length >= 4) {
        const uint32_t head = XmlLoad4(name);
        const uint32_t tail = XmlLoad4(name + length - 4);
        const uint32_t ones4 = 0x01010101u;
        const uint32_t highs4 = 0x80808080u;
        clear = ((head - ones4) & ~head & highs4) == 0 && ((tail - ones4) & ~tail & highs4) == 0;
    } else {
        for (size_t i = 0; i < length; ++i)
            if (name[i] == '\0') return i;
    }
    if (clear) return length;
    const void* nul = std::memchr(name, '\0', length);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - name) : length;
}

// The memory of one document: its elements, their child lists and attribute lists, and a
// NUL-terminated copy of every name, value and text, carved in order out of blocks taken from the
// heap and given back all at once when the root that owns the arena is destroyed. A document is
// made together and goes together, so nothing is given back any earlier. Names repeat (every
// "command", every "trigger"): a small table keeps the copy of each recent one, so that a name is
// copied once and shared.
class XmlArena {
public:
    explicit XmlArena(const XmlNode* owner) : owner_(owner) {}
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    const XmlNode* Owner() const { return owner_; }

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
    // Room for a string of up to length bytes and its NUL; Keep then says how much of it was used.
    char* StringRoom(size_t length) { return static_cast<char*>(Allocate(length + 1, 1)); }
    // The newest allocation, room from StringRoom, keeps only its first used bytes; the rest is
    // carved again.
    void Keep(char* room, size_t used) noexcept { cursor_ = room + used; }
    // A NUL-terminated copy of the length bytes at bytes.
    const char* Copy(const char* bytes, size_t length) {
        char* copy = StringRoom(length);
        XmlCopyBytes(copy, bytes, length);
        copy[length] = '\0';
        Keep(copy, length + 1);
        return copy;
    }
    // The shared copy of the first length bytes at name, cut at a NUL (length then becomes the
    // length before it): the copy already made when the table holds it, a new one otherwise. A
    // name in the table holds no NUL, so a name found there needs no looking for one.
    const char* Name(const char* name, size_t& length) {
        if (length != 0) {
            const NameSlot& slot = names_[NameHash(name, length)];
            if (slot.name != nullptr && XmlSameName(std::string_view(slot.name, slot.length), std::string_view(name, length)))
                return slot.name;
        }
        return NewName(name, length);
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
    const char* NewName(const char* name, size_t& length);
    // The slot of a name in the table, from its length and its first and last bytes.
    static size_t NameHash(const char* name, size_t length) {
        uint32_t key;
        if (length >= 4)
            key = XmlLoad4(name) + XmlLoad4(name + length - 4) * 31u;
        else
            key = static_cast<unsigned char>(name[0]) | static_cast<unsigned char>(name[length - 1]) << 8;
        return ((key + static_cast<uint32_t>(length)) * 0x9E3779B1u) >> (32 - NameBits);
    }

    // One slot of the name table: a name copied into the arena, or null.
    struct NameSlot {
        const char* name;
        size_t length;
    };
    static const int NameBits = 6;
    static const size_t NameSlots = size_t(1) << NameBits;

    const XmlNode* owner_;  // the root that gives the arena back
    void* blocks_ = nullptr;  // the newest block; each block begins with a pointer to the one before
    char* cursor_ = nullptr;  // the free part of the newest block
    char* limit_ = nullptr;
    size_t nextBlockSize_ = 0;
    NameSlot names_[NameSlots] = {};  // by a hash of the name; a name that collides takes the slot
};

// One attribute of an element: its name and its value, NUL-terminated, in the document's arena.
struct XmlAttribute {
    const char* name;
    const char* value;
    uint32_t nameLength;
    uint32_t valueLength;

    std::string_view Name() const { return std::string_view(name, nameLength); }
    std::string_view Value() const { return std::string_view(value, valueLength); }
};

// A read-only view of count entries of an element's list: its children or its attributes.
template <class T>
class XmlSpan {
public:
    XmlSpan(const T* data, size_t count) : data_(data), count_(count) {}
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[count_ - 1]; }

private:
    const T* data_;
    size_t count_;
};

class XmlChildCursor;

// One element. Its name, text, child list and attribute list (sorted by XmlNameLess, so that a
// name is found by binary search) all live in the arena of its document; it does not know its
// parent. The root has an empty name. An element made by its constructors is a root: it owns the
// arena (made on first use) and gives it back, with every element in it, when destroyed; the
// elements that AddChild makes share it and are never destroyed one by one.
class XmlNode {
public:
    XmlNode();
    XmlNode(const char* name, const char* text);
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Appends a new child with this name and an empty text; null (parent unchanged) when it
    // cannot be allocated.
    XmlNode* AddChild(const char* name) { return AppendChild(name, std::strlen(name)); }
    void SetAttribute(const char* name, const char* value);
    // Replaces the text by the first length bytes of text; length -1 means up to the NUL.
    void SetText(const char* text, unsigned length);

    // The same for the builder, which holds names as pointer/length pairs and decodes values and
    // texts straight into the arena (DocumentArena), so that nothing is copied twice. A name ends
    // at its first NUL, as the NUL-terminated forms read it. value and text are NUL-terminated
    // strings of length bytes in this element's arena; the element keeps them as they are.
    XmlNode* AddChild(const char* name, size_t nameLength) { return AppendChild(name, nameLength); }
    // Answers the attribute as the element keeps it, valid until the element's next change.
    const XmlAttribute* SetArenaAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength);
    void SetArenaText(const char* text, size_t length) {
        text_ = text;
        textLength_ = static_cast<uint32_t>(length);
    }
    XmlArena& DocumentArena() { return arena_ != nullptr ? *arena_ : MakeArena(); }

    std::string_view GetName() const { return std::string_view(name_, nameLength_); }
    const char* GetText() const { return text_; }
    XmlNode* FindChild(const char* name) const;
    XmlChildCursor GetChildren(const char* name) const;
    std::string GetAttribute(const char* name) const {
        const XmlAttribute* a = Find(name);
        return a != nullptr ? std::string(a->value, a->valueLength) : std::string();
    }
    const char* GetAttributeCStr(const char* name) const;
    // For tools that watch a build: whether the element has the attribute.
    bool HasAttribute(const char* name) const { return Find(name) != nullptr; }

    // For tools that print a tree: the children in document order, the attributes in name order.
    XmlSpan<XmlNode*> Children() const { return XmlSpan<XmlNode*>(children_, childCount_); }
    XmlSpan<XmlAttribute> Attributes() const {
        Settle();
        return XmlSpan<XmlAttribute>(attributes_, attributeCount_);
    }

private:
    XmlNode(XmlArena* arena, const char* keptName, size_t nameLength);
    XmlArena& MakeArena();
    XmlNode* AppendChild(const char* name, size_t nameLength);  // the name is cut at a NUL
    // The first attribute whose name does not sort before name, if its name is name; null otherwise.
    const XmlAttribute* Find(std::string_view name) const;
    size_t LowerBound(std::string_view name) const;
    // Sorts a list that was let go out of order, keeping the last value of each name.
    void Settle() const {
        if (attributeCapacity_ & Unsorted) SortAttributes();
    }
    void SortAttributes() const;

    // A list longer than this that gets a name out of order is appended to and sorted on its next
    // read: inserting in the middle of a long list would move the entries after it every time,
    // which a file of millions of attributes in another order would turn into hours.
    static const uint32_t SortedInsertLimit = 16;
    static const uint32_t Unsorted = 0x80000000u;  // the top bit of attributeCapacity_

    XmlArena* arena_;  // null until a root first needs it
    const char* name_;
    const char* text_;
    XmlNode** children_;
    mutable XmlAttribute* attributes_;  // the lists are sorted by the reads that find them unsorted
    uint32_t nameLength_;
    uint32_t textLength_;
    uint32_t childCount_;
    uint32_t childCapacity_;
    mutable uint32_t attributeCount_;
    mutable uint32_t attributeCapacity_;  // with Unsorted while entries are out of order
};

// Walks the children of one element whose names equal filter (a null or empty filter matches
// every child). It points into the element's child list and at the caller's filter, and must
// outlive neither.
class XmlChildCursor {
public:
    XmlChildCursor(XmlSpan<XmlNode*> children, const char* filter);
    bool AtEnd() const { return position_ == children_.size(); }
    // The child at the position; the cursor moves on to the next match first. Not called at the end.
    XmlNode* Next();

private:
    void SkipToMatch();
    std::string_view filter_;
    XmlSpan<XmlNode*> children_;
    size_t position_;
};
