// The simulated machine's state, shared by the files of the simulated Win32 layer (sim_desktop.cpp,
// sim_input.cpp, sim_kernel.cpp) and by nothing else: tests reach it through sim_win32.h.
#pragma once

#include "platform/sim_win32.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim_machine {

// A window: its class name, its parent, and the process and thread it belongs to.
struct Window {
    std::string className;
    HWND parent;
    DWORD processId;
    DWORD threadId;
};

// A section of memory that the system backs (CreateFileMappingA of INVALID_HANDLE_VALUE), shared
// by every handle and view of it, and found by its name while one of them is left.
// It carries the owner and the mandatory label of its security descriptor, as the process that
// made it set them or its token gave them.
struct Section {
    std::string name;
    std::vector<char> bytes;  // its size rounded up to whole pages, as Windows rounds it
    std::string owner;        // the owner's SID, byte for byte
    DWORD label = 0;          // the label's level (a RID of S-1-16); 0: it has no label
};

// Kernel objects handed out by CreateFileA, CreateFileMappingA and OpenFileMappingA.
struct FileObject {
    bool isMapping;
    int fd;          // the file's descriptor (shared by its mappings, owned by the file object)
    uint64_t size;   // for a mapping: the bytes it covers
    std::shared_ptr<Section> section = nullptr;  // for a mapping of a section: the section
    bool writable = false;                       // for a section: the handle may map it for writing
    bool readControl = true;                     // for a section: the handle may read its security
    bool token = false;                          // a process token (OpenProcessToken), nothing else
};

// A mapped view: its size, and the section it shows (none for a file's view, which is mmapped).
struct View {
    size_t size;
    std::shared_ptr<Section> section;
};

const size_t PageSize = 4096;

// One hook of the chain: its handle, its procedure, and the process that installed it, whose
// bitness is the hook's.
struct Hook {
    HHOOK handle;
    HOOKPROC proc;
    DWORD process;
    int bits;
};

// Everything that the machine holds beyond one thread's own: the desktop, the input stream's key
// state, the hook chain, the kernel objects, the logs, and the rules it plays by.
struct Machine {
    std::vector<Window> windows;  // HWND n is windows[n - 1]
    HWND focus = nullptr;
    HWND foreground = nullptr;
    DWORD currentProcess = 1;
    DWORD nextThreadId = 0;       // the last thread id handed out (under logLock)
    HWND nextForeground = nullptr;    // the foreground window after the next empty look,
    bool foregroundOnEmpty = false;   // when one is due
    bool threadStart[256] = {};   // the key state that a thread starts with
    bool threadStartToggled[256] = {};
    bool asyncKeyDown[256] = {};  // the input stream's
    bool asyncToggled[256] = {};
    sim::HookedMessage hookedMessage = sim::HookedMessage::StaysQueued;
    sim::HookReentry hookReentry = sim::HookReentry::Reentered;
    sim::ExtraInfoRule extraInfoRule = sim::ExtraInfoRule::PreviousMessage;
    sim::SentMessageRule sentMessageRule = sim::SentMessageRule::InputPassesSentMessages;
    sim::HookChain hookChain = sim::HookChain::NewestOnly;
    sim::AfterMarshalledHook afterMarshalledHook = sim::AfterMarshalledHook::ChainEnds;
    int sendLimit = -1;
    bool dropSentInput = false;
    size_t deliveredSent = 0;     // messages sent from other threads and delivered (under logLock)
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
    std::map<DWORD, int> processBits;             // 32 or 64, by process id; 32 when not named
    std::map<uintptr_t, DWORD> processHandles;    // the process each open handle names
    uintptr_t nextProcessHandle = 0x7000;

    // The token of the process that calls: its user (the last part of its SID), its integrity
    // level, and whether it is elevated (Administrators owns what it makes).
    DWORD tokenUser = sim::FirstUser;
    DWORD tokenLevel = sim::MediumLevel;
    bool tokenElevated = false;
    std::vector<DWORD> nextRandom;  // what BCryptGenRandom hands out first
};

extern Machine machine;
extern std::mutex logLock;  // guards the logs, counters and input state that calls from several threads write

// What one of those holds now, copied under logLock; and emptying one under it.
template <class Logged>
Logged LockedCopy(const Logged& logged) {
    std::lock_guard<std::mutex> hold(logLock);
    return logged;
}
template <class Log>
void LockedClear(Log& log) {
    std::lock_guard<std::mutex> hold(logLock);
    log.clear();
}

// Which machine a thread's state belongs to: Reset starts a new one, and each thread's state is
// made afresh at its first use on it.
extern std::atomic<unsigned long> machineNumber;

// A key message in a thread's queue: the message as the program takes it, the key it was typed on
// (the side of Shift, Ctrl and Alt), its input's extra information, and whether its press turns
// the key's toggle (not when an IME claimed the key).
struct QueuedKey {
    unsigned long id;
    MSG msg;
    BYTE key;
    ULONG_PTR extra;
    bool toggles;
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

// What belongs to one thread: its id, its key state and toggles, its queue of key messages, its
// posted messages and the messages sent to it, the extra information that GetMessageExtraInfo
// answers, how deep it is in calls of the hook, where it stands in a walk of the hook chain, and
// its thread-local slots.
struct ThreadState {
    unsigned long machine = 0;
    DWORD id = 0;  // none handed out yet
    bool keyDown[256] = {};
    bool toggled[256] = {};
    Fifo<QueuedKey> input;
    Fifo<MSG> posted;
    Fifo<void (*)()> sent;
    ULONG_PTR lastExtra = 0;
    int hookDepth = 0;
    int walkAt = -1;          // the index of the hook that runs in a walk of the chain; -1 outside one
    DWORD walkProgram = 0;    // the process whose message the walk is for
    int marshalledBits = 0;   // the bitness of the last hook of the walk run on its host's thread; 0: none
    std::map<DWORD, void*> slots;
};

// The calling thread's state on the current machine.
ThreadState& ThisThread();
// The calling thread's id, handed out at its first use.
DWORD CurrentThreadId();

// A process's bitness (sim::SetProcessBitness).
int BitsOf(DWORD processId);
// Closes handle when OpenProcess gave it; false when it is no process handle.
bool CloseProcessHandle(HANDLE handle);

// The window of a handle, or null for a handle that names none.
const Window* Find(HWND hwnd);

// ---- security (sim_security.cpp) ----

// The owner and label that a section made now with attributes gets (null: the defaults). False
// when the caller may not give them: an owner other than its user or default owner, a label above
// its level.
bool NewObjectSecurity(LPSECURITY_ATTRIBUTES attributes, std::string& owner, DWORD& label);
// Whether the caller may open section for writing: no write up to a label above its level.
bool MayWrite(const Section& section);

// ---- the call log ----

std::string Hex(uintptr_t value);
// A window as its class name in quotes, null as null, a handle that names no window in hex.
std::string WindowArg(HWND hwnd);

// Each logged function tests Logging() before it formats its line, so that a machine without a
// log does no more work than before.
inline bool Logging() { return machine.logCalls; }

// Logs one call and lets the watcher look.
void Log(const std::string& call);

// Counts one call of a USER32 function for sim::User32Calls: each of them calls it first.
void CountUser32Call();

}  // namespace sim_machine
