// What compiled C++ asks of its support library, in a form that needs no exceptions: the guards of
// function-local statics, the pure-virtual trap, and the library's throw helpers, which end the
// process (RuntimeFailFast) instead of throwing.
//
// std::string is instantiated here. The library's header declares the instantiation external, so
// without this one the string's members would come from the library's own copy, which is built
// with exceptions and drags in the exception machinery and the C runtime behind it.
#include "runtime/runtime.h"

#include <string>

template class std::basic_string<char>;

// The guard of a function-local static (a 64-bit word): the compiler tests its first byte, set once
// the object is constructed; the second byte marks a construction in progress on some thread.
namespace {

const unsigned GuardDone = 0x001;
const unsigned GuardBusy = 0x100;

unsigned* GuardWord(long long* guard) { return reinterpret_cast<unsigned*>(guard); }

}  // namespace

extern "C" int __cxa_guard_acquire(long long* guard) {
    unsigned* word = GuardWord(guard);
    for (;;) {
        unsigned state = __atomic_load_n(word, __ATOMIC_ACQUIRE);
        if (state & GuardDone) return 0;
        if (state == 0 && __atomic_compare_exchange_n(word, &state, GuardBusy, false,
                                                      __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE))
            return 1;  // this thread constructs the object
        // Another thread is constructing it: let that thread run, then look again.
        Sleep(0);
    }
}

extern "C" void __cxa_guard_release(long long* guard) {
    __atomic_store_n(GuardWord(guard), GuardDone, __ATOMIC_RELEASE);
}

// Construction did not finish; the next caller tries again. Unreachable without exceptions, kept
// for completeness of the interface.
extern "C" void __cxa_guard_abort(long long* guard) {
    __atomic_store_n(GuardWord(guard), 0u, __ATOMIC_RELEASE);
}

extern "C" void __cxa_pure_virtual() { RuntimeFailFast(RuntimeAbort); }
extern "C" void __cxa_deleted_virtual() { RuntimeFailFast(RuntimeAbort); }

// The library's throw helpers, called by the containers and strings on requests they cannot
// serve. The message is not shown: the module has no output but its one debug line.
namespace std {

void __throw_bad_alloc() { RuntimeFailFast(RuntimeOutOfMemory); }
void __throw_bad_array_new_length() { RuntimeFailFast(RuntimeOutOfMemory); }
void __throw_length_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_out_of_range(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_out_of_range_fmt(const char*, ...) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_logic_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_invalid_argument(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_domain_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_range_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_overflow_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_underflow_error(const char*) { RuntimeFailFast(RuntimeBadRequest); }
void __throw_runtime_error(const char*) { RuntimeFailFast(RuntimeAbort); }
void __throw_bad_function_call() { RuntimeFailFast(RuntimeAbort); }
void __throw_bad_exception() { RuntimeFailFast(RuntimeAbort); }
void __throw_bad_cast() { RuntimeFailFast(RuntimeAbort); }
void __throw_bad_typeid() { RuntimeFailFast(RuntimeAbort); }
void __throw_system_error(int) { RuntimeFailFast(RuntimeAbort); }

}  // namespace std
