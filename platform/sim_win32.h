// The simulated Win32 layer's own API, for native tests, tools and benchmarks.
// It models only what the module asks of Windows: a desktop of windows with class names and
// parents, a focus and a foreground window, key states, each thread's queue of key messages and
// the hook called as a message is taken out of it, the hook chain, the ANSI code page, the
// module's path, file mapping over POSIX, named sections of memory, thread-local slots, logs of SendInput, PostMessageA and
// OutputDebugStringA, and a log of the calls themselves. The functions of platform/win32.h read and
// write this state; tests set it up and read it back.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace sim {

// One synthesised keystroke as SendInput received it.
struct KeyEvent {
    BYTE vk;
    BYTE scan;
    DWORD flags;
    ULONG_PTR extra;
    bool operator==(const KeyEvent& o) const {
        return vk == o.vk && scan == o.scan && flags == o.flags && extra == o.extra;
    }
};

// One call of SetWindowsHookExA.
struct SetHookCall {
    int idHook;
    HOOKPROC proc;
    HINSTANCE module;
    DWORD threadId;
};

// One call of CallNextHookEx, with the arguments it was given.
struct NextHookCall {
    HHOOK hook;
    int code;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const NextHookCall& o) const {
        return hook == o.hook && code == o.code && wParam == o.wParam && lParam == o.lParam;
    }
};

// Back to a fresh machine: no windows, no keys down, no hooks, empty logs, no call log, code page
// 1252, module path empty, current process id 1.
void Reset();

// Desktop. A window has a class name (may be empty) and a parent (null for a top-level window),
// and belongs to a process (the current one unless given).
HWND AddWindow(const char* className, HWND parent = nullptr, DWORD processId = 0);
void SetFocusWindow(HWND hwnd);       // what GetFocus answers (null: no focus window)
void SetForegroundWindow(HWND hwnd);  // what GetForegroundWindow answers
void SetCurrentProcessId(DWORD id);

// Keyboard state. Each key has two states, as on Windows: the thread's (GetKeyState,
// GetKeyboardState), which follows the messages the thread has taken, and the asynchronous one
// (GetAsyncKeyState), which follows the input stream and so already shows a release that the
// thread has yet to take. A key that is down reads negative. Shift, Ctrl and Alt read down under
// their generic codes when either side is down, as on Windows; a generic code set down alone leaves
// both sides up. Each thread has a state of its own, which starts as these calls set it.
void SetKeyDown(int vk, bool down = true);  // both states: the user holds the key (or not)
void SetKeyReleased(int vk);  // down for the thread, up in the input stream: its release is pending

// The input stream and each thread's queue. A key typed, or sent with SendInput, goes into the
// calling thread's queue as a key message (WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is down without
// Ctrl, and for Alt itself), with the generic code for Shift, Ctrl and Alt, and an lParam of repeat
// count 1, the scan code in bits 16-23, the extended flag in bit 24, the previous state in bit 30
// and the transition in bit 31; it moves the asynchronous state at once. A message is taken out by
// the program's loop (ProgramTakesKeys) or by PeekMessageA: the installed hook is called for it
// with HC_ACTION; when the hook answers non-zero the message is dropped and the next is taken.
// Taking a message out moves the thread's key state, and sets what GetMessageExtraInfo answers.
//
// Whether the message stays at the head of the queue while the hook runs for it (as Wine 8 leaves
// it: a PeekMessageA inside the hook takes it out a second time, calling the hook again) or is
// taken out first (as newer Wine does).
enum class HookedMessage { StaysQueued, TakenFirst };
void SetHookedMessage(HookedMessage rule);
// A key typed on the keyboard: its scan code is the keyboard's (the right Shift's differs from the
// left's), its extended flag set for the right Ctrl and Alt, the arrows and the keys above them.
void TypeKey(int vk, bool down);
// The key messages in the calling thread's queue, and the messages posted to it.
size_t QueuedKeys();
size_t PostedMessages();
// One message that the program took, with the modifiers that GetKeyState shows it then: what
// the program makes of a key.
struct TakenMessage {
    MSG msg;
    bool shift;
    bool ctrl;
    bool alt;
};
// The program's message loop: takes every message of the calling thread's queue, posted ones
// first, as GetMessage would, until none is left (or 10,000 have been taken); what the program
// received, in order.
std::vector<TakenMessage> ProgramTakesKeys();
// The next SendInput calls take at most this many inputs each, as when input is refused part way
// (another desktop, a program of higher integrity); -1 takes every input.
void LimitSendInput(int inputs);

// SendInput log: every input that went in, in order.
std::vector<KeyEvent> KeyEvents();
void ClearKeyEvents();

// Hook chain. SetWindowsHookExA hands out distinct non-null handles unless told to fail;
// UnhookWindowsHookEx fails for null, for a handle not installed, or when told to fail. A message
// taken out of a queue goes to the procedure of the newest hook installed; with none, to nobody.
void FailSetHook(bool fail);
void FailUnhook(bool fail);
std::vector<SetHookCall> SetHookCalls();
std::vector<HHOOK> InstalledHooks();
void SetNextHookResult(LRESULT result);
std::vector<NextHookCall> NextHookCalls();
void ClearNextHookCalls();

// ANSI code page: 1252 (no lead bytes) or 932 (Shift_JIS lead bytes 0x81-0x9F, 0xE0-0xFC).
void SetCodePage(unsigned codePage);

// Module path answered by GetModuleFileNameA, taken as raw bytes (may be 260 bytes or longer).
void SetModuleFileName(const std::string& path);

// Files, mappings and views opened through CreateFileA, CreateFileMappingA, OpenFileMappingA and
// MapViewOfFile and not yet released.
int OpenFileObjects();
// Named sections (CreateFileMappingA of INVALID_HANDLE_VALUE, PAGE_READWRITE) that a handle or a
// view still holds: a section goes when its last one does, as on Windows.
size_t LiveSections();

// OutputDebugStringA log, one entry per call.
std::vector<std::string> DebugOutput();

// Call log: once started, one line per call of a function that asks or changes the machine (USER
// and KERNEL; not the string and character functions lstr*, CharNextA, IsDBCSLeadByte, VkKeyScanA
// and GetACP, nor the thread-local slots Tls*, which are the thread's own memory), in call order, written as the call reads in code with the arguments that say what
// was asked: a window as its class name in quotes (null for none), a key by its VK_ name where
// win32.h has one and in hex otherwise, a string in quotes, a file object as file or mapping:
//   GetClassNameA("Edit", 256)  GetKeyState(VK_LCONTROL)  SendInput(4)  PeekMessageA(PM_REMOVE)
// Off until started, so that the hook's ordinary callers (benchmarks, threads) pay nothing for it.
void StartCallLog();
std::vector<std::string> Calls();
// A function called after each line is logged, or null; a test looks at the module's own state
// through it at the moment of a call.
void WatchCalls(void (*watch)());

// The simulated calls themselves are safe to make from several threads at once (the logs lock);
// setting the state up is not, and happens before the threads start.

}  // namespace sim
