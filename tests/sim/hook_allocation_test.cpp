// The key-down path allocates nothing: 10,000 calls of the hook procedure, bound keys that replay
// their sequences and keys that do not, and not one heap block is taken.
//
// Allocations are counted by replacing operator new for this test binary (it only counts while a
// test asks it to), or, in a sanitizer build, whose allocator must stay in place, through the
// sanitizer's allocation hooks, which see malloc as well.
#include "hook/hook_proc.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KB_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KB_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void Count() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifdef KB_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>

namespace {

void OnMalloc(const volatile void*, size_t) { Count(); }
void OnFree(const volatile void*) {}

void StartCounting() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed) << "the sanitizer refused the allocation hooks";
    allocations = 0;
    counting = true;
}

}  // namespace
#else

namespace {

void* Allocate(size_t size) {
    Count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void StartCounting() {
    allocations = 0;
    counting = true;
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif

namespace {

long StopCounting() {
    counting = false;
    return allocations.load();
}

TEST(HookAllocation, NoHeapBlockOnTheKeyDownPath) {
    HWND dialog = sim::AddWindow("#32770");
    HWND edit = sim::AddWindow("Edit", dialog);
    HWND button = sim::AddWindow("Button", dialog);
    HWND top = sim::AddWindow("Notepad");
    sim::SetForegroundWindow(top);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);

    BindingTable = BuildBindingTable({
        {"RichEdit20W", "", "", {{"C-f", "RIGHT"}}},
        {"Scintilla", "", "", {{"C-f", "RIGHT"}}},
        {"ConsoleWindowClass", "", "", {{"C-f", "RIGHT"}}},
        {"Edit", "#32770", "Notepad",
         {{"C-f", "RIGHT"}, {"C-k", "S-END DELETE C-M-x HOME"}, {"C-e", ""}, {"C-r", "RIGHT", true}}},
    });

    struct Press {
        const char* behaviour;
        HWND focus;
        bool ctrl;
        int code;
        WPARAM key;
        LPARAM flags;
        size_t events;  // keystrokes synthesised
    };
    const Press presses[] = {
        {"bound-key-replays-one-key", edit, true, HC_ACTION, 'F', KeyDownLParam, 1 + 2 + 1},
        {"bound-key-replays-keys-with-modifiers", edit, true, HC_ACTION, 'K', KeyDownLParam, 1 + 5 + 2 + 8 + 2 + 1},
        {"empty-sequence-releases-and-restores-modifiers", edit, true, HC_ACTION, 'E', KeyDownLParam, 2},
        {"replacing-binding-swallows-the-key", edit, true, HC_ACTION, 'R', KeyDownLParam, 1 + 2 + 1},
        {"unbound-key-in-accepting-mode", edit, false, HC_ACTION, 'Q', KeyDownLParam, 0},
        {"bound-key-without-its-modifier", edit, false, HC_ACTION, 'F', KeyDownLParam, 0},
        {"no-mode-accepts-the-window", button, true, HC_ACTION, 'F', KeyDownLParam, 0},
        {"no-focus-window", nullptr, true, HC_ACTION, 'F', KeyDownLParam, 0},
        {"key-up", edit, true, HC_ACTION, 'F', KeyUpLParam, 0},
        {"noremove-code", edit, true, HC_NOREMOVE, 'F', KeyDownLParam, 0},
    };

    // One round first, so that the simulated layer's logs hold enough room; emptying a log
    // afterwards keeps its room, and the hook's own calls are all that is counted.
    auto press = [&](const Press& p, bool count) {
        sim::SetFocusWindow(p.focus);
        sim::SetKeyDown(VK_LCONTROL, p.ctrl);
        if (count) StartCounting();
        Keybind_HookProc(p.code, p.key, p.flags);
        long taken = count ? StopCounting() : 0;
        size_t events = sim::KeyEvents().size();  // (the copy is made after counting stopped)
        sim::ProgramTakesKeys();  // the program takes what the press queued, as it would
        sim::ClearKeyEvents();
        sim::ClearNextHookCalls();
        EXPECT_EQ(events, p.events) << p.behaviour;
        return taken;
    };
    for (const Press& p : presses) press(p, false);

    const int total = 10000;
    std::vector<long> taken(sizeof presses / sizeof presses[0], 0);
    for (int i = 0; i < total && !HasFailure(); ++i) {
        size_t which = static_cast<size_t>(i) % taken.size();
        taken[which] += press(presses[which], true);
    }
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], 0) << presses[i].behaviour;
}

// A binding that fires with keys typed ahead of it takes them out of the queue and sends them again,
// still without a heap block: the keys are kept on the stack.
TEST(HookAllocation, NoHeapBlockWithKeysQueuedBehindTheTrigger) {
    PrepareKeyPress({{"Edit", "", "", {{"C-f", "RIGHT", true}}}}, InEdit, {VK_LCONTROL});
    ASSERT_EQ(Keybind_SetHook(), 1);
    HookInstalledHere = false;
    long taken = 0;
    for (int round = 0; round < 1000 && !HasFailure(); ++round) {
        for (int i = 0; i < 12; ++i) {
            sim::TypeKey('A' + i, true);
            sim::TypeKey('A' + i, false);
        }
        if (round > 0) StartCounting();
        Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam);
        if (round > 0) taken += StopCounting();
        EXPECT_EQ(sim::KeyEvents().size(), 2u + 2u + 24u) << "Ctrl up and down, RIGHT, and the 24 keys kept";
        sim::ProgramTakesKeys();
        sim::ClearKeyEvents();
        sim::ClearNextHookCalls();
    }
    EXPECT_EQ(taken, 0);
}

// The counter itself works: a test that only ever sees 0 must be able to see more.
TEST(HookAllocation, CounterSeesAnAllocation) {
    StartCounting();
    std::string* s = new std::string(100, 'x');
    long taken = StopCounting();
    delete s;
    EXPECT_GE(taken, 1);
}

}  // namespace
