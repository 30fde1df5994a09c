// Small measurements that the benchmark library cannot make, for scripts/bench:
//   kb_probe keydowns N MODES   N key-downs through Keybind_HookProc with MODES modes (the setup of
//                               BM_HookKeyDown); run under callgrind with N and 2N, the difference
//                               of the instruction counts divided by N is the cost of one key-down
//   kb_probe fires N QUEUED     N key-downs of a bound key (the setup of BM_HookKeyDown at 100
//                               modes, Ctrl held), each with QUEUED letters typed ahead of it in the
//                               thread's queue, which it takes out and sends again; the queue is
//                               emptied between them without the hook
//   kb_probe footprint BYTES    attaches a generated binding file of BYTES bytes, builds its table
//                               as the first key-down does (LoadBindings), and prints what
//                               the tables hold of the heap afterwards: "<bytes> <blocks> <arena>",
//                               the usable bytes of the live blocks, their number, and the bytes
//                               that malloc counts in use (with its own per-block overhead)
//   kb_probe generate BYTES     writes a generated binding file of BYTES bytes to standard output
//   kb_probe loadxml BYTES N    builds and destroys the document of a generated file N times (the
//                               work of BM_LoadXml), for profiling under callgrind
#include "bench/bench_files.h"
#include "bench/binding_file_generator.h"
#include "bench/hook_fixture.h"
#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "bindings/load_bindings.h"
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"
#include "platform/sim_win32.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

// Every operator new and delete of the program goes through these, so that the heap the tables
// hold can be counted: live blocks and their usable bytes.
namespace {
std::atomic<long> liveBlocks{0};
std::atomic<long> liveBytes{0};

bool counting = false;  // only the footprint measurement counts; the profiles run on plain malloc

void* Allocate(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    if (counting) {
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
        liveBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    if (counting) {
        liveBlocks.fetch_sub(1, std::memory_order_relaxed);
        liveBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try { return Allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kb_probe keydowns N MODES\n"
                 "       kb_probe fires N QUEUED\n"
                 "       kb_probe footprint BYTES\n"
                 "       kb_probe generate BYTES\n"
                 "       kb_probe loadxml BYTES N\n");
    return 2;
}

// A whole number of at least least, written in full.
bool ParseCount(const char* text, long& value, long least = 1) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= least;
}

int KeyDowns(long count, long modes) {
    ArrangeBenchDesktop();
    FillBenchModes(static_cast<int>(modes));
    for (long i = 0; i < count; ++i) {
        Keybind_HookProc(HC_ACTION, BenchUnboundKey, BenchKeyDownFlags);
        if ((i & 4095) == 4095) sim::ClearNextHookCalls();
    }
    return 0;
}

int Fires(long count, long queued) {
    ArrangeBenchDesktop();
    FillBenchModes(100);
    AttachTypeAhead();
    sim::SetKeyDown(VK_LCONTROL);
    for (long i = 0; i < count; ++i) {
        for (long q = 0; q < queued; ++q) {
            sim::TypeKey(static_cast<int>('A' + q % 26), true);
            sim::TypeKey(static_cast<int>('A' + q % 26), false);
        }
        // Installed for the call only, so that emptying the queue afterwards costs no hook calls.
        Keybind_SetHook();
        HookInstalledHere = false;
        Keybind_HookProc(HC_ACTION, BenchBoundKey, BenchKeyDownFlags);
        Keybind_FreeHook();
        sim::ProgramTakesKeys();
        sim::ClearKeyEvents();
        sim::ClearNextHookCalls();
    }
    return 0;
}

int Footprint(long bytes) {
    counting = true;
    BenchModuleFolder folder(GenerateBindingFile(static_cast<size_t>(bytes)));
    // One attach first, so that whatever the run-time library sets up on first use is not counted.
    LoadBindings(nullptr);
    KeyNameTable.clear();
    BindingModeList().swap(BindingTable);

    folder.Arrange();
    long blocks = liveBlocks.load();
    long usable = liveBytes.load();
    size_t arena = mallinfo2().uordblks;
    LoadBindings(nullptr);
    // The simulated layer's log of the debug line is not the module's: bring the simulated
    // machine back to where it stood before the attach, and keep only the tables.
    folder.Arrange();
    std::printf("%ld %ld %zu\n", liveBytes.load() - usable, liveBlocks.load() - blocks,
                mallinfo2().uordblks - arena);
    return BindingTable.empty() ? 1 : 0;
}

// Not inlined, so that callgrind can be told to count this function alone (--toggle-collect).
__attribute__((noinline)) int LoadXml(const std::string& file, long count) {
    for (long i = 0; i < count; ++i) {
        XmlNode* root = BuildXmlDocument(file.data(), file.data() + file.size());
        if (root == nullptr) return 1;
        delete root;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long a = 0, b = 0;
    if (argc == 4 && std::strcmp(argv[1], "keydowns") == 0 && ParseCount(argv[2], a) && ParseCount(argv[3], b))
        return KeyDowns(a, b);
    if (argc == 4 && std::strcmp(argv[1], "fires") == 0 && ParseCount(argv[2], a) &&
        ParseCount(argv[3], b, 0))
        return Fires(a, b);
    if (argc == 3 && std::strcmp(argv[1], "footprint") == 0 && ParseCount(argv[2], a)) return Footprint(a);
    if (argc == 4 && std::strcmp(argv[1], "loadxml") == 0 && ParseCount(argv[2], a) && ParseCount(argv[3], b))
        return LoadXml(GenerateBindingFile(static_cast<size_t>(a)), b);
    if (argc == 3 && std::strcmp(argv[1], "generate") == 0 && ParseCount(argv[2], a)) {
        std::string file = GenerateBindingFile(static_cast<size_t>(a));
        return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
    }
    return Usage();
}
