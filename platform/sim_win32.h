// The simulated Win32 layer's own API, for native tests, tools and benchmarks.
// It models only what the module asks of Windows: a desktop of windows with class names and
// parents, a focus and a foreground window, a key-state table, the hook chain, the ANSI code page,
// the module's path, file mapping over POSIX, logs of keybd_event and OutputDebugStringA, and a
// log of the calls themselves. The functions of platform/win32.h read and write this state; tests
// set it up and read it back.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace sim {

// One synthesised keystroke as keybd_event received it.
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

// Keyboard state. Each key has two states, as on Windows: the thread's (GetKeyState), which
// follows the messages the thread has taken, and the asynchronous one (GetAsyncKeyState), which
// follows the input stream and so already shows a release that the thread has yet to take. A key
// that is down reads negative. Shift, Ctrl and Alt read down under their generic codes when either
// side is down, as on Windows; a generic code set down alone leaves both sides up.
void SetKeyDown(int vk, bool down = true);  // both states: the user holds the key (or not)
void SetKeyReleased(int vk);  // down for the thread, up in the input stream: its release is pending

// keybd_event log.
std::vector<KeyEvent> KeyEvents();
void ClearKeyEvents();

// Hook chain. SetWindowsHookExA hands out distinct non-null handles unless told to fail;
// UnhookWindowsHookEx fails for null, for a handle not installed, or when told to fail.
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

// Files, mappings and views opened through CreateFileA, CreateFileMappingA and MapViewOfFile
// and not yet released.
int OpenFileObjects();

// OutputDebugStringA log, one entry per call.
std::vector<std::string> DebugOutput();

// Call log: once started, one line per call of a function that asks or changes the machine (USER
// and KERNEL; not the string and character functions lstr*, CharNextA, IsDBCSLeadByte, VkKeyScanA
// and GetACP), in call order, written as the call reads in code with the arguments that say what
// was asked: a window as its class name in quotes (null for none), a key by its VK_ name where
// win32.h has one and in hex otherwise, a string in quotes, a file object as file or mapping:
//   GetClassNameA("Edit", 256)  GetKeyState(VK_LCONTROL)  keybd_event(0x27, KEYEVENTF_KEYUP)
// Off until started, so that the hook's ordinary callers (benchmarks, threads) pay nothing for it.
void StartCallLog();
std::vector<std::string> Calls();
// A function called after each line is logged, or null; a test looks at the module's own state
// through it at the moment of a call.
void WatchCalls(void (*watch)());

// The simulated calls themselves are safe to make from several threads at once (the logs lock);
// setting the state up is not, and happens before the threads start.

}  // namespace sim
