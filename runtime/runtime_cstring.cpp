// The C memory and string functions that the compiler emits calls to (block copies and clears)
// and that the standard containers and strings call. Byte loops: the module copies a few hundred
// bytes at attach and next to nothing in a hook call.
#include <cstddef>
#include <cstdint>

// Without this the optimiser may recognise a loop below as the very function it implements and
// turn it into a call to itself.
#define RUNTIME_PLAIN_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

RUNTIME_PLAIN_LOOPS void* memcpy(void* destination, const void* source, std::size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    while (count-- != 0) *d++ = *s++;
    return destination;
}

// The ranges may overlap: copy backward when the destination starts inside the source.
RUNTIME_PLAIN_LOOPS void* memmove(void* destination, const void* source, std::size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    // Unsigned: a destination below the source wraps to a large distance and copies forward.
    if (reinterpret_cast<std::uintptr_t>(d) - reinterpret_cast<std::uintptr_t>(s) < count) {
        d += count;
        s += count;
        while (count-- != 0) *--d = *--s;
    } else {
        while (count-- != 0) *d++ = *s++;
    }
    return destination;
}

RUNTIME_PLAIN_LOOPS void* memset(void* destination, int value, std::size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    while (count-- != 0) *d++ = static_cast<unsigned char>(value);
    return destination;
}

// Compares as unsigned bytes; the sign of the result is all that callers use.
RUNTIME_PLAIN_LOOPS int memcmp(const void* left, const void* right, std::size_t count) {
    const unsigned char* l = static_cast<const unsigned char*>(left);
    const unsigned char* r = static_cast<const unsigned char*>(right);
    for (; count != 0; --count, ++l, ++r)
        if (*l != *r) return *l < *r ? -1 : 1;
    return 0;
}

RUNTIME_PLAIN_LOOPS void* memchr(const void* block, int value, std::size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (; count != 0; --count, ++p)
        if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
    return nullptr;
}

RUNTIME_PLAIN_LOOPS std::size_t strlen(const char* text) {
    const char* p = text;
    while (*p != '\0') ++p;
    return static_cast<std::size_t>(p - text);
}

}  // extern "C"
