// operator new and delete over the process heap. The non-throwing forms return null when the heap
// has no room, and the document tree relies on that to refuse an element it cannot allocate. The
// throwing forms cannot throw in a module built without exceptions, and returning null from them
// would have the standard containers write through it: they end the process instead (RuntimeFailFast),
// which is what an uncaught std::bad_alloc would do.
#include "runtime/runtime.h"

#include <cstddef>
#include <new>

// The tag of the non-throwing forms, defined here so that nothing of the library's allocation
// support (its new-handler) comes into the module with it.
const std::nothrow_t std::nothrow{};

namespace {

void* Allocate(std::size_t size) {
    // A request for zero bytes still gets a block of its own, as operator new must give.
    return HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
}

void* AllocateOrFail(std::size_t size) {
    void* block = Allocate(size);
    if (block == nullptr) RuntimeFailFast(RuntimeOutOfMemory);
    return block;
}

void Release(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrFail(size); }
void* operator new[](std::size_t size) { return AllocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
