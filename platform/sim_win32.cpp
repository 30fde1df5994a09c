// The simulated Win32 layer: the functions of platform/win32.h over a small in-memory machine,
// and file mapping over POSIX open/mmap. Test equipment only; see sim_win32.h for what it models.
#include "platform/sim_win32.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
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

// Kernel objects handed out by CreateFileA and CreateFileMappingA.
struct FileObject {
    bool isMapping;
    int fd;          // the file's descriptor (shared by its mappings, owned by the file object)
    uint64_t size;   // for a mapping: the bytes it covers
};

struct Machine {
    std::vector<Window> windows;  // HWND n is windows[n - 1]
    HWND focus = nullptr;
    HWND foreground = nullptr;
    DWORD currentProcess = 1;
    bool keyDown[256] = {};       // the thread's key state
    bool asyncKeyDown[256] = {};  // the input stream's

    bool logCalls = false;
    std::vector<std::string> calls;
    void (*watch)() = nullptr;

    std::vector<sim::KeyEvent> keyEvents;
    std::vector<sim::SetHookCall> setHookCalls;
    std::vector<HHOOK> installed;
    uintptr_t nextHookValue = 0x1000;
    bool failSetHook = false;
    bool failUnhook = false;
    LRESULT nextHookResult = 0;
    std::vector<sim::NextHookCall> nextHookCalls;

    unsigned codePage = 1252;
    std::string moduleFileName;
    std::vector<std::string> debugOutput;
    std::map<const void*, size_t> views;
    int openFileObjects = 0;  // files and mappings not yet closed
};

Machine machine;
std::mutex logLock;  // guards the logs and counters that calls from several threads write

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

std::string KeyFlagsArg(DWORD flags) {
    std::string out;
    if (flags & KEYEVENTF_EXTENDEDKEY) out = "KEYEVENTF_EXTENDEDKEY";
    if (flags & KEYEVENTF_KEYUP) out += out.empty() ? "KEYEVENTF_KEYUP" : " | KEYEVENTF_KEYUP";
    DWORD rest = flags & ~DWORD(KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
    if (rest != 0) out += (out.empty() ? "" : " | ") + Hex(rest);
    return out.empty() ? "0" : out;
}

// A file object as what it is; null and INVALID_HANDLE_VALUE as themselves.
std::string FileArg(const FileObject* f) {
    if (f == nullptr) return "null";
    if (f == INVALID_HANDLE_VALUE) return "INVALID_HANDLE_VALUE";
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
    for (auto& v : machine.views) munmap(const_cast<void*>(v.first), v.second);
    machine = Machine();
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
    machine.keyDown[vk & 0xFF] = down;
    machine.asyncKeyDown[vk & 0xFF] = down;
}

void SetKeyReleased(int vk) {
    machine.keyDown[vk & 0xFF] = true;
    machine.asyncKeyDown[vk & 0xFF] = false;
}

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
std::vector<HHOOK> InstalledHooks() { return machine.installed; }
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
    machine.installed.push_back(hook);
    return hook;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
    if (Logging()) Log("UnhookWindowsHookEx(" + Hex(reinterpret_cast<uintptr_t>(hhk)) + ")");
    if (machine.failUnhook || hhk == nullptr) return FALSE;
    for (size_t i = 0; i < machine.installed.size(); ++i) {
        if (machine.installed[i] == hhk) {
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
    return KeyStateOf(machine.keyDown, nVirtKey);
}

SHORT WINAPI GetAsyncKeyState(int vKey) {
    if (Logging()) Log("GetAsyncKeyState(" + KeyArg(vKey) + ")");
    return KeyStateOf(machine.asyncKeyDown, vKey);
}

// Logged with the key and the flags; the scan code and the extra information are in the
// keystroke log.
void WINAPI keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo) {
    if (Logging()) Log("keybd_event(" + KeyArg(bVk) + ", " + KeyFlagsArg(dwFlags) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    machine.keyEvents.push_back(sim::KeyEvent{bVk, bScan, dwFlags, dwExtraInfo});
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

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD, DWORD, LPCSTR) {
    auto* f = static_cast<FileObject*>(hFile);
    if (Logging()) Log("CreateFileMappingA(" + FileArg(f) + ")");
    if (!f || f == INVALID_HANDLE_VALUE || f->isMapping || flProtect != PAGE_READONLY) return nullptr;
    struct stat st;
    if (fstat(f->fd, &st) != 0 || st.st_size == 0) return nullptr;  // an empty file cannot be mapped
    std::lock_guard<std::mutex> hold(logLock);
    ++machine.openFileObjects;
    return new FileObject{true, f->fd, static_cast<uint64_t>(st.st_size)};
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD, DWORD, SIZE_T) {
    auto* m = static_cast<FileObject*>(hFileMappingObject);
    if (Logging()) Log("MapViewOfFile(" + FileArg(m) + ")");
    if (!m || !m->isMapping || dwDesiredAccess != FILE_MAP_READ) return nullptr;
    void* view = mmap(nullptr, m->size, PROT_READ, MAP_PRIVATE, m->fd, 0);
    if (view == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> hold(logLock);
    machine.views[view] = m->size;
    return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
    if (Logging()) Log(machine.views.count(lpBaseAddress) ? "UnmapViewOfFile(view)" : "UnmapViewOfFile(?)");
    std::lock_guard<std::mutex> hold(logLock);
    auto it = machine.views.find(lpBaseAddress);
    if (it == machine.views.end()) return FALSE;
    munmap(const_cast<void*>(it->first), it->second);
    machine.views.erase(it);
    return TRUE;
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

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return machine.codePage == 932 && IsLeadByte932(TestChar); }
UINT WINAPI GetACP() { return machine.codePage; }
DWORD WINAPI GetCurrentProcessId() {
    if (Logging()) Log("GetCurrentProcessId()");
    return machine.currentProcess;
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
