// The hook procedure called from 8 threads at once on a table loaded from a binding file: hits
// and misses, key-downs and key-ups. Built under ThreadSanitizer (scripts/test-sanitizers), any
// data race between the calls is a failure; in every build the calls must add up to the
// keystrokes that the same calls made one after another would synthesise.
#include "bindings/binding_table.h"
#include "bindings/key_code.h"
#include "bindings/load_bindings.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/temp_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

const char BindingFile[] =
    "<?xml version='1.0'?>\n"
    "<keybind>\n"
    "  <mode cls='RichEdit20W'><command type='keyseq' trigger='C-f'>HOME</command></mode>\n"
    "  <mode cls='Scintilla' topcls='Notepad'><command type='keyseq' trigger='C-f'>END</command></mode>\n"
    "  <mode cls='Edit' parentcls='#32770' topcls='Notepad'>\n"
    "    <command type='keyseq' trigger='C-f'>RIGHT</command>\n"
    "    <command type='keyseq' trigger='C-k'>S-END DELETE</command>\n"
    "  </mode>\n"
    "</keybind>\n";

struct Press {
    WPARAM key;
    LPARAM flags;
};
// Ctrl is held: Ctrl+F and Ctrl+K are bound in the accepting mode, Ctrl+Q is not, and a key-up
// never acts.
const Press Presses[] = {{'F', KeyDownLParam}, {'K', KeyDownLParam}, {'Q', KeyDownLParam}, {'F', KeyUpLParam}};
const int PressKinds = sizeof Presses / sizeof Presses[0];

TEST(HookThreads, ConcurrentCallsOnALoadedTable) {
    TempFolder folder;
    folder.Write("kbkey.xml", BindingFile);
    sim::SetModuleFileName(WindowsPath(folder.PathOf("keybind.dll")));
    LoadBindings(nullptr);
    ASSERT_EQ(BindingTable.size(), 3u) << "the binding file was not loaded";

    Arrange({"Edit", "#32770", "Notepad"});
    // Each thread's key state shows Ctrl down, but the user has let go of it (its release is still
    // to come), so no binding presses it again: the keystrokes of the threads share one input
    // stream, and what one sends would otherwise change whether another finds Ctrl still held.
    sim::SetKeyReleased(VK_CONTROL);
    SharedHookHandle = reinterpret_cast<HHOOK>(0x5150);

    const int threads = 8;
    const int rounds = 500;  // each thread presses every kind of key this many times
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < rounds * PressKinds; ++i) {
                const Press& p = Presses[(i + t) % PressKinds];
                Keybind_HookProc(HC_ACTION, p.key, p.flags);
            }
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    go = true;
    for (std::thread& w : workers) w.join();

    // Per round of one thread: Ctrl+F gives Ctrl up, Right down, Right up; Ctrl+K gives Ctrl up,
    // then Shift up, Shift down, End down, End up, Shift up, then Delete down and up.
    std::map<std::string, int> counted;
    for (const sim::KeyEvent& e : sim::KeyEvents()) ++counted[KeystrokeText(e)];
    const int n = threads * rounds;
    std::map<std::string, int> expected{
        {"Ctrl up", 2 * n}, {"RIGHT down", n}, {"RIGHT up", n},  {"Shift up", 2 * n},
        {"Shift down", n},  {"END down", n},      {"END up", n},     {"DELETE down", n}, {"DELETE up", n}};
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(sim::NextHookCalls().size(), static_cast<size_t>(n * PressKinds));
}

}  // namespace
