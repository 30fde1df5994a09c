// The simulated Win32 layer: the functions of platform/win32.h over a small in-memory machine,
// and file mapping over POSIX open/mmap. Test equipment only; see sim_win32.h for what it models.
#include "platform/sim_win32.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Window {
    std::string className;
    HWND parent;
    DWORD processId;
};

// A section of memory that the system backs (CreateFileMappingA of INVALID_HANDLE_VALUE), shared
// by every handle and view of it, and found by its name while one of them is left.
struct Section {
    std::string name;
    std::vector<char> bytes;  // its size rounded up to whole pages, as Windows rounds it
};

// Kernel objects handed out by CreateFileA, CreateFileMappingA and OpenFileMappingA.
struct FileObject {
    bool isMapping;
    int fd;          // the file's descriptor (shared by its mappings, owned by the file object)
    uint64_t size;   // for a mapping: the bytes it covers
    std::shared_ptr<Section> section = nullptr;  // for a mapping of a section: the section
    bool writable = false;                       // for a section: the handle may map it for writing
};

// A mapped view: its size, and the section it shows (none for a file's view, which is mmapped).
struct View {
    size_t size;
    std::shared_ptr<Section> section;
};

const size_t PageSize = 4096;

// One hook of the chain: its handle and its procedure.
struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

struct Machine {
    std::vector<Window> windows;  // HWND n is windows[n - 1]
    HWND focus = nullptr;
    HWND foreground = nullptr;
    DWORD currentProcess = 1;
    bool threadStart[256] = {};   // the key state that a thread starts with
    bool asyncKeyDown[256] = {};  // the input stream's
    sim::HookedMessage hookedMessage = sim::HookedMessage::StaysQueued;
    int sendLimit = -1;
    std::vector<bool> tlsSlots;   // slot n is in use

    bool logCalls = false;
    std::vector<std::string> calls;
    void (*watch)() = nullptr;

    std::vector<sim::KeyEvent> keyEvents;
    std::vector<sim::SetHookCall> setHookCalls;
    std::vector<Hook> installed;
    uintptr_t nextHookValue = 0x1000;
    bool failSetHook = false;
    bool failUnhook = false;
    LRESULT nextHookResult = 0;
    std::vector<sim::NextHookCall> nextHookCalls;

    unsigned codePage = 1252;
    std::string moduleFileName;
    std::vector<std::string> debugOutput;
    std::map<const void*, View> views;
    std::map<std::string, std::weak_ptr<Section>> sections;  // by name
    DWORD lastError = 0;
    int openFileObjects = 0;  // files and mappings not yet closed
};

Machine machine;
std::mutex logLock;  // guards the logs, counters and input state that calls from several threads write

// Which machine a thread's state belongs to: Reset starts a new one, and each thread's state is
// made afresh at its first use on it.
std::atomic<unsigned long> machineNumber{1};

// A key message in a thread's queue: the message as the program takes it, the key it was typed on
// (the side of Shift, Ctrl and Alt), and its input's extra information.
struct QueuedKey {
    unsigned long id;
    MSG msg;
    BYTE key;
    ULONG_PTR extra;
};

// A queue over a vector whose room is made once: taking and putting allocate nothing while the
// queue stays within it, so that a test that counts the module's allocations counts no queue's.
template <class T>
class Fifo {
public:
    Fifo() { items_.reserve(4096); }
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    T& front() { return items_[head_]; }
    void push_back(const T& item) { items_.push_back(item); }
    void pop_front() {
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    // The item at position i from the front, and its removal.
    T& at(size_t i) { return items_[head_ + i]; }
    void erase(size_t i) {
        items_.erase(items_.begin() + static_cast<long>(head_ + i));
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }

private:
    std::vector<T> items_;
    size_t head_ = 0;
};

// What belongs to one thread: its key state, its queue of key messages and its posted messages,
// the extra information of the last message it took, and its thread-local slots.
struct ThreadState {
    unsigned long machine = 0;
    bool keyDown[256] = {};
    Fifo<QueuedKey> input;
    Fifo<MSG> posted;
    ULONG_PTR lastExtra = 0;
    std::map<DWORD, void*> slots;
};
thread_local ThreadState thisThread;
std::atomic<unsigned long> nextMessageId{1};

ThreadState& ThisThread() {
    const unsigned long current = machineNumber.load();
    if (thisThread.machine != current) {
        thisThread = ThreadState();
        thisThread.machine = current;
        std::memcpy(thisThread.keyDown, machine.threadStart, sizeof thisThread.keyDown);
    }
    return thisThread;
}

const Window* Find(HWND hwnd) {
    uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
    if (n == 0 || n > machine.windows.size()) return nullptr;
    return &machine.windows[n - 1];
}

bool IsLeadByte932(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// VkKeyScanA for the US English layout: the virtual key in the low byte, the shift state
// (1 Shift, 2 Ctrl) in the high byte, -1 for a character that no key types.
SHORT UsVkKeyScan(unsigned char c) {
    if (c >= 'a' && c <= 'z') return SHORT(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return SHORT(0x100 | c);
    if (c >= '0' && c <= '9') return SHORT(c);
    static const char shiftedDigits[] = ")!@#$%^&*(";
    if (const char* p = std::strchr(shiftedDigits, c); p && c) return SHORT(0x100 | ('0' + (p - shiftedDigits)));
    struct Oem { char plain, shifted; BYTE vk; };
    static const Oem oem[] = {
        {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE},
        {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD},
        {'\'', '"', 0xDE},
    };
    for (const Oem& o : oem) {
        if (c == static_cast<unsigned char>(o.plain)) return SHORT(o.vk);
        if (c == static_cast<unsigned char>(o.shifted)) return SHORT(0x100 | o.vk);
    }
    switch (c) {
    case ' ': return 0x0020;
    case 0x08: return 0x0008;   // backspace
    case 0x09: return 0x0009;   // tab
    case 0x0D: return 0x000D;   // carriage return: Enter
    case 0x0A: return 0x020D;   // line feed: Ctrl+Enter
    case 0x1B: return 0x02DB;   // escape: Ctrl+[
    case 0x1C: return 0x02DC;   // Ctrl+backslash
    case 0x1D: return 0x02DD;   // Ctrl+]
    }
    if (c >= 0x01 && c <= 0x1A) return SHORT(0x200 | ('A' + c - 1));  // Ctrl+letter
    return -1;
}

// ---- the call log ----

std::string Hex(uintptr_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
    return buf;
}

std::string WindowArg(HWND hwnd) {
    if (hwnd == nullptr) return "null";
    const Window* w = Find(hwnd);
    return w ? "\"" + w->className + "\"" : Hex(reinterpret_cast<uintptr_t>(hwnd));
}

std::string KeyArg(int vk) {
    switch (vk) {
    case VK_BACK: return "VK_BACK";
    case VK_TAB: return "VK_TAB";
    case VK_SHIFT: return "VK_SHIFT";
    case VK_CONTROL: return "VK_CONTROL";
    case VK_MENU: return "VK_MENU";
    case VK_LWIN: return "VK_LWIN";
    case VK_RWIN: return "VK_RWIN";
    case VK_LSHIFT: return "VK_LSHIFT";
    case VK_RSHIFT: return "VK_RSHIFT";
    case VK_LCONTROL: return "VK_LCONTROL";
    case VK_RCONTROL: return "VK_RCONTROL";
    case VK_LMENU: return "VK_LMENU";
    case VK_RMENU: return "VK_RMENU";
    }
    return Hex(static_cast<unsigned>(vk));
}

// A file object as what it is; null and INVALID_HANDLE_VALUE as themselves.
std::string FileArg(const FileObject* f) {
    if (f == nullptr) return "null";
    if (f == INVALID_HANDLE_VALUE) return "INVALID_HANDLE_VALUE";
    if (f->section) return "section \"" + f->section->name + "\"";
    return f->isMapping ? "mapping" : "file";
}

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Each logged function tests Logging() before it formats its line, so that a machine without a
// log does no more work than before.
bool Logging() { return machine.logCalls; }

// Logs one call and lets the watcher look.
void Log(const std::string& call) {
    {
        std::lock_guard<std::mutex> hold(logLock);
        machine.calls.push_back(call);
    }
    if (machine.watch) machine.watch();
}

}  // namespace

namespace sim {

void Reset() {
    std::lock_guard<std::mutex> hold(logLock);
    for (auto& v : machine.views)
        if (!v.second.section) munmap(const_cast<void*>(v.first), v.second.size);
    machine = Machine();
    ++machineNumber;
}

HWND AddWindow(const char* className, HWND parent, DWORD processId) {
    machine.windows.push_back(Window{className ? className : "", parent,
                                     processId ? processId : machine.currentProcess});
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(machine.windows.size()));
}

void SetFocusWindow(HWND hwnd) { machine.focus = hwnd; }
void SetForegroundWindow(HWND hwnd) { machine.foreground = hwnd; }
void SetCurrentProcessId(DWORD id) { machine.currentProcess = id; }
void SetKeyDown(int vk, bool down) {
    machine.threadStart[vk & 0xFF] = down;
    ThisThread().keyDown[vk & 0xFF] = down;
    std::lock_guard<std::mutex> hold(logLock);
    machine.asyncKeyDown[vk & 0xFF] = down;
}

void SetKeyReleased(int vk) {
    machine.threadStart[vk & 0xFF] = true;
    ThisThread().keyDown[vk & 0xFF] = true;
    std::lock_guard<std::mutex> hold(logLock);
    machine.asyncKeyDown[vk & 0xFF] = false;
}

void SetHookedMessage(HookedMessage rule) { machine.hookedMessage = rule; }
void LimitSendInput(int inputs) { machine.sendLimit = inputs; }
size_t QueuedKeys() { return ThisThread().input.size(); }
size_t PostedMessages() { return ThisThread().posted.size(); }

void StartCallLog() { machine.logCalls = true; }

std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.calls;
}

void WatchCalls(void (*watch)()) { machine.watch = watch; }

std::vector<KeyEvent> KeyEvents() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.keyEvents;
}

void ClearKeyEvents() {
    std::lock_guard<std::mutex> hold(logLock);
    machine.keyEvents.clear();
}

void FailSetHook(bool fail) { machine.failSetHook = fail; }
void FailUnhook(bool fail) { machine.failUnhook = fail; }
std::vector<SetHookCall> SetHookCalls() { return machine.setHookCalls; }
std::vector<HHOOK> InstalledHooks() {
    std::vector<HHOOK> handles;
    for (const Hook& hook : machine.installed) handles.push_back(hook.handle);
    return handles;
}
void SetNextHookResult(LRESULT result) { machine.nextHookResult = result; }

std::vector<NextHookCall> NextHookCalls() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.nextHookCalls;
}

void ClearNextHookCalls() {
    std::lock_guard<std::mutex> hold(logLock);
    machine.nextHookCalls.clear();
}

void SetCodePage(unsigned codePage) { machine.codePage = codePage; }
void SetModuleFileName(const std::string& path) { machine.moduleFileName = path; }
std::vector<std::string> DebugOutput() { return machine.debugOutput; }

int OpenFileObjects() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.openFileObjects + static_cast<int>(machine.views.size());
}

size_t LiveSections() {
    std::lock_guard<std::mutex> hold(logLock);
    size_t live = 0;
    for (const auto& entry : machine.sections)
        if (!entry.second.expired()) ++live;
    return live;
}

}  // namespace sim

// ---- USER ----

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
    if (Logging())
        Log("SetWindowsHookExA(" + (idHook == WH_KEYBOARD ? std::string("WH_KEYBOARD") : Hex(idHook)) + ", " +
            Hex(reinterpret_cast<uintptr_t>(hmod)) + ", " + std::to_string(dwThreadId) + ")");
    machine.setHookCalls.push_back(sim::SetHookCall{idHook, lpfn, hmod, dwThreadId});
    if (machine.failSetHook) return nullptr;
    HHOOK hook = reinterpret_cast<HHOOK>(machine.nextHookValue);
    machine.nextHookValue += 0x10;
    machine.installed.push_back(Hook{hook, lpfn});
    return hook;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
    if (Logging()) Log("UnhookWindowsHookEx(" + Hex(reinterpret_cast<uintptr_t>(hhk)) + ")");
    if (machine.failUnhook || hhk == nullptr) return FALSE;
    for (size_t i = 0; i < machine.installed.size(); ++i) {
        if (machine.installed[i].handle == hhk) {
            machine.installed.erase(machine.installed.begin() + static_cast<long>(i));
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    if (Logging())
        Log("CallNextHookEx(" + Hex(reinterpret_cast<uintptr_t>(hhk)) + ", " + std::to_string(nCode) + ", " +
            Hex(wParam) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    machine.nextHookCalls.push_back(sim::NextHookCall{hhk, nCode, wParam, lParam});
    return machine.nextHookResult;
}

HWND WINAPI GetFocus() {
    if (Logging()) Log("GetFocus()");
    return machine.focus;
}

HWND WINAPI GetForegroundWindow() {
    if (Logging()) Log("GetForegroundWindow()");
    return machine.foreground;
}

HWND WINAPI GetParent(HWND hWnd) {
    if (Logging()) Log("GetParent(" + WindowArg(hWnd) + ")");
    const Window* w = Find(hWnd);
    return w ? w->parent : nullptr;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    if (Logging()) Log("GetClassNameA(" + WindowArg(hWnd) + ", " + std::to_string(nMaxCount) + ")");
    const Window* w = Find(hWnd);
    if (!w || nMaxCount <= 0) return 0;
    int n = static_cast<int>(w->className.size());
    if (n > nMaxCount - 1) n = nMaxCount - 1;
    std::memcpy(lpClassName, w->className.data(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

namespace {

// A key of a state table, with the generic Shift, Ctrl and Alt down when either side is.
bool IsDown(const bool (&state)[256], int vk) {
    vk &= 0xFF;
    switch (vk) {
    case VK_SHIFT: return state[vk] || state[VK_LSHIFT] || state[VK_RSHIFT];
    case VK_CONTROL: return state[vk] || state[VK_LCONTROL] || state[VK_RCONTROL];
    case VK_MENU: return state[vk] || state[VK_LMENU] || state[VK_RMENU];
    }
    return state[vk];
}

SHORT KeyStateOf(const bool (&state)[256], int vk) { return IsDown(state, vk) ? SHORT(0xFF80) : SHORT(0); }

}  // namespace

SHORT WINAPI GetKeyState(int nVirtKey) {
    if (Logging()) Log("GetKeyState(" + KeyArg(nVirtKey) + ")");
    return KeyStateOf(ThisThread().keyDown, nVirtKey);
}

SHORT WINAPI GetAsyncKeyState(int vKey) {
    if (Logging()) Log("GetAsyncKeyState(" + KeyArg(vKey) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    return KeyStateOf(machine.asyncKeyDown, vKey);
}

BOOL WINAPI GetKeyboardState(BYTE* lpKeyState) {
    if (Logging()) Log("GetKeyboardState()");
    const ThreadState& thread = ThisThread();
    for (int vk = 0; vk < 256; ++vk) lpKeyState[vk] = IsDown(thread.keyDown, vk) ? 0x80 : 0;
    return TRUE;
}

namespace {

bool IsAltKey(int vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }

int GenericOf(int vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    }
    return vk;
}

// The key of the keyboard that a generic code stands for, by the scan code (Shift) or the
// extended flag (Ctrl, Alt), as Windows tells the sides apart.
int SideOf(int vk, BYTE scan, bool extended) {
    switch (vk) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    }
    return vk;
}

// A scan code for each key: the keyboard's own for the modifiers, any fixed one for the others.
BYTE ScanOf(int vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_SHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_LCONTROL: case VK_RCONTROL: case VK_CONTROL: return 0x1D;
    case VK_LMENU: case VK_RMENU: case VK_MENU: return 0x38;
    case VK_LWIN: return 0x5B;
    }
    return static_cast<BYTE>(0x40 + (vk & 0x3F));
}

bool IsExtendedKey(int vk) {
    return vk == VK_RCONTROL || vk == VK_RMENU || vk == VK_LWIN || vk == VK_RWIN || (vk >= 0x21 && vk <= 0x28) ||
           vk == 0x2D || vk == 0x2E;
}

// Puts one key input into the calling thread's queue, and moves the input stream's state.
void Queue(int vk, BYTE scan, DWORD flags, ULONG_PTR extra) {
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    const bool extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    const int key = SideOf(vk & 0xFF, scan, extended);
    bool before;
    bool alt;
    bool ctrl;
    {
        std::lock_guard<std::mutex> hold(logLock);
        before = IsDown(machine.asyncKeyDown, key);
        alt = IsDown(machine.asyncKeyDown, VK_MENU);
        ctrl = IsDown(machine.asyncKeyDown, VK_CONTROL);
        machine.asyncKeyDown[key] = !up;
        if (up) machine.asyncKeyDown[GenericOf(key)] = false;
    }
    const bool system = IsAltKey(key) || (alt && !ctrl);
    MSG msg;
    std::memset(&msg, 0, sizeof msg);
    msg.hwnd = machine.focus;
    msg.message = system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    msg.wParam = static_cast<WPARAM>(GenericOf(key));
    msg.lParam = static_cast<LPARAM>(static_cast<int32_t>(1u | static_cast<DWORD>(scan) << 16 |
                                                          (extended ? 1u << 24 : 0u) | (before ? 1u << 30 : 0u) |
                                                          (up ? 1u << 31 : 0u)));
    ThisThread().input.push_back(QueuedKey{nextMessageId++, msg, static_cast<BYTE>(key), extra});
}

// The thread takes a key message: its key state follows it.
void Accept(ThreadState& thread, const QueuedKey& queued) {
    const bool up = (static_cast<DWORD>(queued.msg.lParam) & 0x80000000u) != 0;
    thread.keyDown[queued.key] = !up;
    if (up) thread.keyDown[GenericOf(queued.key)] = false;
}

LRESULT CallHook(int code, WPARAM wParam, LPARAM lParam) {
    HOOKPROC proc = machine.installed.empty() ? nullptr : machine.installed.back().proc;
    return proc ? proc(code, wParam, lParam) : 0;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Takes the next message of the calling thread in [first, last] (all: 0, 0), posted ones first;
// false when there is none. The hook is called for each key message as the system calls it, and
// may drop it.
bool Take(MSG& out, UINT first, UINT last) {
    ThreadState& thread = ThisThread();
    for (;;) {
        for (size_t i = 0; i < thread.posted.size(); ++i) {
            if (!InRange(thread.posted.at(i).message, first, last)) continue;
            out = thread.posted.at(i);
            thread.posted.erase(i);
            thread.lastExtra = 0;
            return true;
        }
        if (thread.input.empty() || !InRange(thread.input.front().msg.message, first, last)) return false;
        const QueuedKey head = thread.input.front();
        const bool takenFirst = machine.hookedMessage == sim::HookedMessage::TakenFirst;
        if (takenFirst) {
            thread.input.pop_front();
            Accept(thread, head);
        }
        const LRESULT dropped = CallHook(HC_ACTION, head.msg.wParam, head.msg.lParam);
        // Left queued while the hook ran, it is taken out now, unless a look inside the hook took
        // it already.
        if (!takenFirst && !thread.input.empty() && thread.input.front().id == head.id) {
            thread.input.pop_front();
            Accept(thread, head);
        }
        if (dropped != 0) continue;
        out = head.msg;
        thread.lastExtra = head.extra;
        return true;
    }
}

}  // namespace

// A generic Shift, Ctrl or Alt reads down whenever a side does; it is down by itself only where
// neither side is.
BOOL WINAPI SetKeyboardState(BYTE* lpKeyState) {
    if (Logging()) Log("SetKeyboardState()");
    ThreadState& thread = ThisThread();
    for (int vk = 0; vk < 256; ++vk) thread.keyDown[vk] = (lpKeyState[vk] & 0x80) != 0;
    for (int side : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU})
        if (thread.keyDown[side]) thread.keyDown[GenericOf(side)] = false;
    return TRUE;
}

namespace sim {

void TypeKey(int vk, bool down) {
    Queue(vk, ScanOf(vk), (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0), 0);
}

std::vector<TakenMessage> ProgramTakesKeys() {
    std::vector<TakenMessage> received;
    MSG msg;
    // Bounded, so that keys that never stop coming (a binding that runs away) end a test, not hang it.
    while (received.size() < 10000 && Take(msg, 0, 0)) {
        const ThreadState& thread = ThisThread();
        received.push_back(TakenMessage{msg, IsDown(thread.keyDown, VK_SHIFT), IsDown(thread.keyDown, VK_CONTROL),
                                        IsDown(thread.keyDown, VK_MENU)});
    }
    return received;
}

}  // namespace sim

UINT WINAPI SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) {
    if (Logging()) Log("SendInput(" + std::to_string(cInputs) + ")");
    if (cbSize != static_cast<int>(sizeof(INPUT))) return 0;
    UINT count = cInputs;
    if (machine.sendLimit >= 0 && count > static_cast<UINT>(machine.sendLimit)) count = static_cast<UINT>(machine.sendLimit);
    for (UINT i = 0; i < count; ++i) {
        const KEYBDINPUT& ki = pInputs[i].ki;
        {
            std::lock_guard<std::mutex> hold(logLock);
            machine.keyEvents.push_back(sim::KeyEvent{static_cast<BYTE>(ki.wVk), static_cast<BYTE>(ki.wScan),
                                                      ki.dwFlags, ki.dwExtraInfo});
        }
        Queue(ki.wVk, static_cast<BYTE>(ki.wScan), ki.dwFlags, ki.dwExtraInfo);
    }
    return count;
}

BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (Logging()) Log(wRemoveMsg & PM_REMOVE ? "PeekMessageA(PM_REMOVE)" : "PeekMessageA(PM_NOREMOVE)");
    if ((wRemoveMsg & PM_REMOVE) == 0) return FALSE;  // the module only ever takes messages out
    return Take(*lpMsg, wMsgFilterMin, wMsgFilterMax) ? TRUE : FALSE;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (Logging()) Log("PostMessageA(" + WindowArg(hWnd) + ", " + Hex(Msg) + ", " + Hex(wParam) + ")");
    MSG msg;
    std::memset(&msg, 0, sizeof msg);
    msg.hwnd = hWnd;
    msg.message = Msg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    ThisThread().posted.push_back(msg);
    return TRUE;
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    if (Logging()) Log("GetQueueStatus(QS_KEY)");
    const DWORD keys = (flags & QS_KEY) != 0 && !ThisThread().input.empty() ? QS_KEY : 0;
    return keys << 16 | keys;
}

LPARAM WINAPI GetMessageExtraInfo() {
    if (Logging()) Log("GetMessageExtraInfo()");
    return static_cast<LPARAM>(ThisThread().lastExtra);
}

SHORT WINAPI VkKeyScanA(CHAR ch) { return UsVkKeyScan(static_cast<unsigned char>(ch)); }

LPSTR WINAPI CharNextA(LPCSTR lpsz) {
    if (*lpsz == '\0') return const_cast<LPSTR>(lpsz);
    if (IsDBCSLeadByte(static_cast<BYTE>(*lpsz)) && lpsz[1] != '\0') return const_cast<LPSTR>(lpsz + 2);
    return const_cast<LPSTR>(lpsz + 1);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    if (Logging()) Log("GetWindowThreadProcessId(" + WindowArg(hWnd) + ")");
    const Window* w = Find(hWnd);
    if (lpdwProcessId) *lpdwProcessId = w ? w->processId : 0;
    return w ? 1 : 0;
}

// ---- KERNEL ----

BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
    if (Logging()) Log("DisableThreadLibraryCalls(" + Hex(reinterpret_cast<uintptr_t>(hLibModule)) + ")");
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (Logging())
        Log("GetModuleFileNameA(" + Hex(reinterpret_cast<uintptr_t>(hModule)) + ", " + std::to_string(nSize) + ")");
    // As older Windows does: a path that does not fit fills the whole buffer with no NUL.
    const std::string& path = machine.moduleFileName;
    size_t n = path.size() < nSize ? path.size() : nSize;
    std::memcpy(lpFilename, path.data(), n);
    if (n < nSize) lpFilename[n] = '\0';
    return static_cast<DWORD>(n);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (Logging()) Log("OutputDebugStringA(" + Quoted(lpOutputString) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    machine.debugOutput.push_back(lpOutputString ? lpOutputString : "");
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (Logging()) Log("CreateFileA(" + Quoted(lpFileName) + ")");
    if (dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & ~GENERIC_READ) != 0)
        return INVALID_HANDLE_VALUE;  // the module only ever opens existing files for reading
    std::string path(lpFileName);
    for (char& c : path)
        if (c == '\\') c = '/';
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a folder cannot be opened as a file
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> hold(logLock);
    ++machine.openFileObjects;
    return new FileObject{false, fd, static_cast<uint64_t>(st.st_size)};
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto* f = static_cast<FileObject*>(hFile);
    if (Logging()) Log("GetFileSize(" + FileArg(f) + ")");
    struct stat st;
    if (!f || f == INVALID_HANDLE_VALUE || f->isMapping || fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

namespace {

// A new handle of section, counted with the open objects.
FileObject* SectionHandle(const std::shared_ptr<Section>& section, bool writable) {
    ++machine.openFileObjects;
    return new FileObject{true, -1, section->bytes.size(), section, writable};
}

}  // namespace

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                 DWORD dwMaximumSizeLow, LPCSTR lpName) {
    auto* f = static_cast<FileObject*>(hFile);
    if (f == INVALID_HANDLE_VALUE) {
        if (Logging()) Log("CreateFileMappingA(" + Quoted(lpName) + ", " + std::to_string(dwMaximumSizeLow) + ")");
        std::lock_guard<std::mutex> hold(logLock);
        if (flProtect != PAGE_READWRITE || dwMaximumSizeHigh != 0 || dwMaximumSizeLow == 0) return nullptr;
        if (lpName != nullptr) {
            if (std::shared_ptr<Section> found = machine.sections[lpName].lock()) {
                machine.lastError = ERROR_ALREADY_EXISTS;
                return SectionHandle(found, true);
            }
        }
        auto section = std::make_shared<Section>();
        section->name = lpName ? lpName : "";
        section->bytes.assign((dwMaximumSizeLow + PageSize - 1) / PageSize * PageSize, '\0');
        if (lpName != nullptr) machine.sections[lpName] = section;
        return SectionHandle(section, true);
    }
    if (Logging()) Log("CreateFileMappingA(" + FileArg(f) + ")");
    if (!f || f->isMapping || flProtect != PAGE_READONLY) return nullptr;
    struct stat st;
    if (fstat(f->fd, &st) != 0 || st.st_size == 0) return nullptr;  // an empty file cannot be mapped
    std::lock_guard<std::mutex> hold(logLock);
    ++machine.openFileObjects;
    return new FileObject{true, f->fd, static_cast<uint64_t>(st.st_size)};
}

HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
    if (Logging()) Log("OpenFileMappingA(" + Quoted(lpName) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    auto it = lpName ? machine.sections.find(lpName) : machine.sections.end();
    std::shared_ptr<Section> found = it != machine.sections.end() ? it->second.lock() : nullptr;
    if (!found) return nullptr;
    return SectionHandle(found, (dwDesiredAccess & FILE_MAP_WRITE) != 0);
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD, DWORD, SIZE_T) {
    auto* m = static_cast<FileObject*>(hFileMappingObject);
    if (Logging()) Log("MapViewOfFile(" + FileArg(m) + ")");
    if (!m || m == INVALID_HANDLE_VALUE || !m->isMapping) return nullptr;
    if (m->section) {
        // A handle opened for reading only maps for reading only.
        if ((dwDesiredAccess & FILE_MAP_WRITE) != 0 && !m->writable) return nullptr;
        std::lock_guard<std::mutex> hold(logLock);
        void* view = m->section->bytes.data();
        machine.views[view] = View{m->section->bytes.size(), m->section};
        return view;
    }
    if (dwDesiredAccess != FILE_MAP_READ) return nullptr;
    void* view = mmap(nullptr, m->size, PROT_READ, MAP_PRIVATE, m->fd, 0);
    if (view == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> hold(logLock);
    machine.views[view] = View{m->size, nullptr};
    return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
    if (Logging()) Log(machine.views.count(lpBaseAddress) ? "UnmapViewOfFile(view)" : "UnmapViewOfFile(?)");
    std::lock_guard<std::mutex> hold(logLock);
    auto it = machine.views.find(lpBaseAddress);
    if (it == machine.views.end()) return FALSE;
    if (!it->second.section) munmap(const_cast<void*>(it->first), it->second.size);
    machine.views.erase(it);
    return TRUE;
}

SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, MEMORY_BASIC_INFORMATION* lpBuffer, SIZE_T dwLength) {
    std::lock_guard<std::mutex> hold(logLock);
    auto it = machine.views.find(lpAddress);
    if (it == machine.views.end() || dwLength < sizeof *lpBuffer) return 0;
    std::memset(lpBuffer, 0, sizeof *lpBuffer);
    lpBuffer->BaseAddress = const_cast<LPVOID>(lpAddress);
    lpBuffer->AllocationBase = const_cast<LPVOID>(lpAddress);
    lpBuffer->RegionSize = (it->second.size + PageSize - 1) / PageSize * PageSize;
    return sizeof *lpBuffer;
}

DWORD WINAPI GetLastError() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.lastError;
}

void WINAPI SetLastError(DWORD dwErrCode) {
    std::lock_guard<std::mutex> hold(logLock);
    machine.lastError = dwErrCode;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    auto* f = static_cast<FileObject*>(hObject);
    if (Logging()) Log("CloseHandle(" + FileArg(f) + ")");
    if (!f || f == INVALID_HANDLE_VALUE) return FALSE;
    if (!f->isMapping) close(f->fd);
    delete f;
    std::lock_guard<std::mutex> hold(logLock);
    --machine.openFileObjects;
    return TRUE;
}

LONG InterlockedIncrement(LONG volatile* addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) { return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return machine.codePage == 932 && IsLeadByte932(TestChar); }
UINT WINAPI GetACP() { return machine.codePage; }
DWORD WINAPI GetCurrentProcessId() {
    if (Logging()) Log("GetCurrentProcessId()");
    return machine.currentProcess;
}

DWORD WINAPI TlsAlloc() {
    std::lock_guard<std::mutex> hold(logLock);
    for (size_t i = 0; i < machine.tlsSlots.size(); ++i) {
        if (!machine.tlsSlots[i]) {
            machine.tlsSlots[i] = true;
            return static_cast<DWORD>(i);
        }
    }
    machine.tlsSlots.push_back(true);
    return static_cast<DWORD>(machine.tlsSlots.size() - 1);
}

BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
    std::lock_guard<std::mutex> hold(logLock);
    if (dwTlsIndex >= machine.tlsSlots.size() || !machine.tlsSlots[dwTlsIndex]) return FALSE;
    machine.tlsSlots[dwTlsIndex] = false;
    return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
    const auto& slots = ThisThread().slots;
    auto it = slots.find(dwTlsIndex);
    return it == slots.end() ? nullptr : it->second;
}

BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
    ThisThread().slots[dwTlsIndex] = lpTlsValue;
    return TRUE;
}

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    // Byte-wise; the real one orders by the locale's word sort, but agrees on equality, which is
    // all the module asks of it.
    int r = std::strcmp(lpString1 ? lpString1 : "", lpString2 ? lpString2 : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) { return std::strcpy(lpString1, lpString2); }

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    if (iMaxLength <= 0) return lpString1;
    int i = 0;
    for (; i < iMaxLength - 1 && lpString2[i] != '\0'; ++i) lpString1[i] = lpString2[i];
    lpString1[i] = '\0';
    return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) { return std::strcat(lpString1, lpString2); }
