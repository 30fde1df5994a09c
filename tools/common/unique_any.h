// The one owner of a handle that the tools, the hosts and the test programs use, in the spirit of
// WIL's unique_any: UniqueAny<Kind> holds one handle of a kind and closes it when it goes, when it
// is given another, or when it is moved over; a Kind names its handle type, the value that holds
// nothing, and its close function; null holds nothing for every kind. So every path out of a
// function lets go of what it holds.
// The kinds here are the ones that platform/win32.h knows on every platform; tools/common/win_util.h
// adds those of the Windows programs (registry keys, menus, windows, icons, GDI objects, modules).
// The module itself holds its handles by hand, in the order it must release them.
#pragma once

#include "platform/win32.h"

#include <utility>

template <class Kind>
class UniqueAny {
public:
    typedef typename Kind::Handle Handle;

    UniqueAny() = default;
    explicit UniqueAny(Handle handle) : handle_(handle) {}
    ~UniqueAny() { Reset(); }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& other) noexcept : handle_(other.Detach()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    Handle get() const { return handle_; }
    // True while it holds a handle. Null is never one, whatever the kind's own value for nothing:
    // a function that fails may hand out null where its kind says INVALID_HANDLE_VALUE, and an
    // owner that took it for a handle would close it.
    bool valid() const { return handle_ != Kind::Invalid() && handle_ != Handle(); }
    // Closes the handle held, and holds handle instead (nothing by default).
    void Reset(Handle handle = Kind::Invalid()) {
        if (valid()) Kind::Close(handle_);
        handle_ = handle;
    }
    // Gives the handle up without closing it: the caller owns it now.
    Handle Detach() { return std::exchange(handle_, Kind::Invalid()); }
    // Closes the handle held and gives the place for a function that hands a new one out through
    // a pointer (RegOpenKeyExA's last argument).
    Handle* Put() {
        Reset();
        return &handle_;
    }

private:
    Handle handle_ = Kind::Invalid();
};

// The kinds most handles are of: a handle of type H that holds nothing at null (ClosedAtNull), or
// at INVALID_HANDLE_VALUE (ClosedAtInvalid, where null holds nothing too), closed with the
// function CloseFunction.
template <class H, auto CloseFunction>
struct ClosedAtNull {
    typedef H Handle;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { CloseFunction(handle); }
};

template <auto CloseFunction>
struct ClosedAtInvalid {
    typedef HANDLE Handle;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseFunction(handle); }
};

// A kernel object (mutex, event, process, thread, file mapping).
typedef UniqueAny<ClosedAtNull<HANDLE, CloseHandle>> UniqueHandle;
// An open file, as CreateFileA gives it.
typedef UniqueAny<ClosedAtInvalid<CloseHandle>> UniqueFile;
// A view of a file mapping.
typedef UniqueAny<ClosedAtNull<LPVOID, UnmapViewOfFile>> UniqueView;
