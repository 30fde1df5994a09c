// The simulated Win32 layer's kernel objects: files and their mappings over POSIX open and mmap,
// named sections of memory, thread-local slots, the module's path, debug output, the last error
// and the interlocked functions.
#include "platform/sim_machine.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sim_machine;

namespace {

// A file object as what it is; null and INVALID_HANDLE_VALUE as themselves.
std::string FileArg(const FileObject* f) {
    if (f == nullptr) return "null";
    if (f == INVALID_HANDLE_VALUE) return "INVALID_HANDLE_VALUE";
    if (f->section) return "section \"" + f->section->name + "\"";
    if (f->token) return "token";
    return f->isMapping ? "mapping" : "file";
}

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

}  // namespace

namespace sim {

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

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName) {
    auto* f = static_cast<FileObject*>(hFile);
    if (f == INVALID_HANDLE_VALUE) {
        if (Logging()) Log("CreateFileMappingA(" + Quoted(lpName) + ", " + std::to_string(dwMaximumSizeLow) + ")");
        std::lock_guard<std::mutex> hold(logLock);
        if (flProtect != PAGE_READWRITE || dwMaximumSizeHigh != 0 || dwMaximumSizeLow == 0) return nullptr;
        if (lpName != nullptr) {
            if (std::shared_ptr<Section> found = machine.sections[lpName].lock()) {
                // The existing section, opened for reading and writing as its security allows.
                if (!MayWrite(*found)) {
                    machine.lastError = ERROR_ACCESS_DENIED;
                    return nullptr;
                }
                machine.lastError = ERROR_ALREADY_EXISTS;
                return SectionHandle(found, true);
            }
        }
        std::string owner;
        DWORD label = 0;
        if (!NewObjectSecurity(lpFileMappingAttributes, owner, label)) {
            machine.lastError = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        auto section = std::make_shared<Section>();
        section->name = lpName ? lpName : "";
        section->bytes.assign((dwMaximumSizeLow + PageSize - 1) / PageSize * PageSize, '\0');
        section->owner = owner;
        section->label = label;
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
    if ((dwDesiredAccess & FILE_MAP_WRITE) != 0 && !MayWrite(*found)) {
        machine.lastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    FileObject* handle = SectionHandle(found, (dwDesiredAccess & FILE_MAP_WRITE) != 0);
    handle->readControl = (dwDesiredAccess & READ_CONTROL) != 0;
    return handle;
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
    if (CloseProcessHandle(hObject)) return TRUE;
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
