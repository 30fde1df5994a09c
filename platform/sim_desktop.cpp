// The simulated Win32 layer: the machine's state and the call log, and the desktop (windows, focus,
// foreground, processes), the keyboard layout, the code page and the string functions. Test
// equipment only; see sim_win32.h for what it models. Input, queues and hooks: sim_input.cpp;
// kernel objects: sim_kernel.cpp.
#include "platform/sim_machine.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>

namespace sim_machine {

Machine machine;
std::mutex logLock;
std::atomic<unsigned long> machineNumber{1};

namespace {

thread_local ThreadState thisThread;

}  // namespace

ThreadState& ThisThread() {
    const unsigned long current = machineNumber.load();
    if (thisThread.machine != current) {
        thisThread = ThreadState();
        thisThread.machine = current;
        std::memcpy(thisThread.keyDown, machine.threadStart, sizeof thisThread.keyDown);
        std::memcpy(thisThread.toggled, machine.threadStartToggled, sizeof thisThread.toggled);
    }
    return thisThread;
}

DWORD CurrentThreadId() {
    ThreadState& thread = ThisThread();
    if (thread.id == 0) {
        std::lock_guard<std::mutex> hold(logLock);
        thread.id = ++machine.nextThreadId;
    }
    return thread.id;
}

int BitsOf(DWORD processId) {
    auto found = machine.processBits.find(processId);
    return found == machine.processBits.end() ? 32 : found->second;
}

bool CloseProcessHandle(HANDLE handle) {
    auto found = machine.processHandles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == machine.processHandles.end()) return false;
    if (Logging()) Log("CloseHandle(process " + std::to_string(found->second) + ")");
    machine.processHandles.erase(found);
    return true;
}

const Window* Find(HWND hwnd) {
    uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
    if (n == 0 || n > machine.windows.size()) return nullptr;
    return &machine.windows[n - 1];
}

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

// Logs one call and lets the watcher look.
void Log(const std::string& call) {
    {
        std::lock_guard<std::mutex> hold(logLock);
        machine.calls.push_back(call);
    }
    if (machine.watch) machine.watch();
}

namespace {

std::atomic<unsigned long> user32Calls{0};

}  // namespace

void CountUser32Call() { user32Calls.fetch_add(1, std::memory_order_relaxed); }

}  // namespace sim_machine

using namespace sim_machine;

namespace {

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

}  // namespace

namespace sim {

void Reset() {
    std::lock_guard<std::mutex> hold(logLock);
    for (auto& v : machine.views)
        if (!v.second.section) munmap(const_cast<void*>(v.first), v.second.size);
    machine = Machine();
    ++machineNumber;
}

HWND AddWindow(const char* className, HWND parent, DWORD processId, DWORD threadId) {
    machine.windows.push_back(Window{className ? className : "", parent,
                                     processId ? processId : machine.currentProcess,
                                     threadId ? threadId : CurrentThreadId()});
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(machine.windows.size()));
}

void SetFocusWindow(HWND hwnd) { machine.focus = hwnd; }
void SetForegroundWindow(HWND hwnd) { machine.foreground = hwnd; }
void SetCurrentProcessId(DWORD id) { machine.currentProcess = id; }
void SetProcessBitness(DWORD processId, int bits) { machine.processBits[processId] = bits; }
size_t OpenProcessHandles() { return machine.processHandles.size(); }
void SetCurrentThreadId(DWORD id) { ThisThread().id = id; }

void MoveForegroundOnEmptyLook(HWND hwnd) {
    machine.nextForeground = hwnd;
    machine.foregroundOnEmpty = true;
}

void StartCallLog() { machine.logCalls = true; }

std::vector<std::string> Calls() { return LockedCopy(machine.calls); }

std::string LastCall() {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.calls.empty() ? std::string() : machine.calls.back();
}

void StopCallLog() {
    std::lock_guard<std::mutex> hold(logLock);
    machine.logCalls = false;
    machine.calls.clear();
}

void WatchCalls(void (*watch)()) { machine.watch = watch; }

size_t User32Calls() { return sim_machine::user32Calls.load(); }

void SetCodePage(unsigned codePage) { machine.codePage = codePage; }

}  // namespace sim

// ---- USER ----

HWND WINAPI GetFocus() {
    CountUser32Call();
    if (Logging()) Log("GetFocus()");
    return machine.focus;
}

HWND WINAPI GetForegroundWindow() {
    CountUser32Call();
    if (Logging()) Log("GetForegroundWindow()");
    return machine.foreground;
}

HWND WINAPI GetParent(HWND hWnd) {
    CountUser32Call();
    if (Logging()) Log("GetParent(" + WindowArg(hWnd) + ")");
    const Window* w = Find(hWnd);
    return w ? w->parent : nullptr;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    CountUser32Call();
    if (Logging()) Log("GetClassNameA(" + WindowArg(hWnd) + ", " + std::to_string(nMaxCount) + ")");
    const Window* w = Find(hWnd);
    if (!w || nMaxCount <= 0) return 0;
    int n = static_cast<int>(w->className.size());
    if (n > nMaxCount - 1) n = nMaxCount - 1;
    std::memcpy(lpClassName, w->className.data(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

SHORT WINAPI VkKeyScanA(CHAR ch) {
    CountUser32Call();
    return UsVkKeyScan(static_cast<unsigned char>(ch));
}

LPSTR WINAPI CharNextA(LPCSTR lpsz) {
    CountUser32Call();
    if (*lpsz == '\0') return const_cast<LPSTR>(lpsz);
    if (IsDBCSLeadByte(static_cast<BYTE>(*lpsz)) && lpsz[1] != '\0') return const_cast<LPSTR>(lpsz + 2);
    return const_cast<LPSTR>(lpsz + 1);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    CountUser32Call();
    if (Logging()) Log("GetWindowThreadProcessId(" + WindowArg(hWnd) + ")");
    const Window* w = Find(hWnd);
    if (lpdwProcessId) *lpdwProcessId = w ? w->processId : 0;
    return w ? w->threadId : 0;
}

// ---- KERNEL: the process, its threads and the code page ----

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return machine.codePage == 932 && IsLeadByte932(TestChar); }
UINT WINAPI GetACP() { return machine.codePage; }
DWORD WINAPI GetCurrentProcessId() {
    if (Logging()) Log("GetCurrentProcessId()");
    return machine.currentProcess;
}

// A process handle is a small number that no heap object has, so that CloseHandle tells it from a
// file object; the pseudo-handle of the current process is -1, as on Windows.
HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
    if (Logging()) {
        const bool limited = dwDesiredAccess == PROCESS_QUERY_LIMITED_INFORMATION;
        Log("OpenProcess(" + (limited ? std::string("PROCESS_QUERY_LIMITED_INFORMATION") : Hex(dwDesiredAccess)) +
            ", " + std::to_string(dwProcessId) + ")");
    }
    if (dwProcessId == 0) {
        SetLastError(87);  // ERROR_INVALID_PARAMETER
        return nullptr;
    }
    machine.nextProcessHandle += 4;
    machine.processHandles[machine.nextProcessHandle] = dwProcessId;
    return reinterpret_cast<HANDLE>(machine.nextProcessHandle);
}

BOOL WINAPI IsWow64Process(HANDLE hProcess, BOOL* Wow64Process) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(hProcess);
    DWORD process = machine.currentProcess;
    if (hProcess != GetCurrentProcess()) {
        auto found = machine.processHandles.find(value);
        if (found == machine.processHandles.end()) {
            if (Logging()) Log("IsWow64Process(" + Hex(value) + ")");
            SetLastError(6);  // ERROR_INVALID_HANDLE
            return FALSE;
        }
        process = found->second;
    }
    if (Logging())
        Log(hProcess == GetCurrentProcess() ? std::string("IsWow64Process(GetCurrentProcess())")
                                            : "IsWow64Process(process " + std::to_string(process) + ")");
    *Wow64Process = BitsOf(process) == 32;
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId() {
    if (Logging()) Log("GetCurrentThreadId()");
    return CurrentThreadId();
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
