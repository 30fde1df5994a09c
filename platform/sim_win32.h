// The simulated Win32 layer's own API, for native tests, tools and benchmarks.
// It models only what the module asks of Windows: a desktop of windows with class names, parents
// and owning threads, a focus and a foreground window, key states with their toggles, each
// thread's queue of key messages, posted messages and messages sent to it, the hook called as a
// message is taken out of it, the hook chain, the ANSI code page, the module's path, file mapping
// over POSIX, named sections of memory with an owner and a label, the calling process's token,
// thread-local slots, logs of SendInput, PostMessageA and
// OutputDebugStringA, and a log of the calls themselves. The functions of platform/win32.h read and
// write this state; tests set it up and read it back.
//
// Where Windows documents a rule and Wine 8 plays it otherwise, a switch chooses; each starts as
// Wine 8 plays it, which is what the layer did before it had the switch.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace sim {

// One synthesised keystroke as SendInput received it: the whole of wScan, which holds the
// character of a KEYEVENTF_UNICODE input.
struct KeyEvent {
    BYTE vk;
    WORD scan;
    DWORD flags;
    ULONG_PTR extra;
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

// Back to a fresh machine: no windows, no keys down or toggled, no hooks, nothing queued, empty
// logs, no call log, code page 1252, module path empty, current process id 1, thread ids handed
// out afresh, and every switch as it starts.
void Reset();

// Desktop. A window has a class name (may be empty) and a parent (null for a top-level window),
// and belongs to a process (the current one unless given) and to a thread of it (the calling
// thread unless given): GetWindowThreadProcessId answers both.
HWND AddWindow(const char* className, HWND parent = nullptr, DWORD processId = 0, DWORD threadId = 0);
void SetFocusWindow(HWND hwnd);       // what GetFocus answers (null: no focus window)
void SetForegroundWindow(HWND hwnd);  // what GetForegroundWindow answers
void SetCurrentProcessId(DWORD id);
// The machine is 64-bit Windows. A process is 32-bit, and IsWow64Process answers TRUE for it,
// unless it is named 64-bit here (bits 64). OpenProcess opens any process but 0; the handles it
// gave that CloseHandle has not closed yet are counted.
void SetProcessBitness(DWORD processId, int bits);
size_t OpenProcessHandles();
// GetCurrentThreadId answers a number of each thread of the process: 1 for the first thread that
// asks (or adds a window) after Reset, 2, 3... for the next ones. A test may give the calling
// thread another.
void SetCurrentThreadId(DWORD id);
// The next time a PeekMessageA finds nothing to take (or, with PM_NOREMOVE, to look at), the
// foreground window becomes hwnd (once): the user switching to another program while the hook
// takes keys out.
void MoveForegroundOnEmptyLook(HWND hwnd);

// Keyboard state. Each key has two states, as on Windows: the thread's (GetKeyState,
// GetKeyboardState), which follows the messages the thread has taken, and the asynchronous one
// (GetAsyncKeyState), which follows the input stream and so already shows a release that the
// thread has yet to take. A key that is down reads negative. Shift, Ctrl and Alt read down under
// their generic codes when either side is down, as on Windows; a generic code set down alone leaves
// both sides up. Each thread has a state of its own, which starts as these calls set it.
void SetKeyDown(int vk, bool down = true);  // both states: the user holds the key (or not)
void SetKeyReleased(int vk);  // down for the thread, up in the input stream: its release is pending
// Each key also has a toggle, as Windows keeps it (the low bit of GetKeyState and of
// GetKeyboardState's bytes: Caps Lock on): every fresh press (a key-down of a key that was up; not
// an auto-repeat) turns it, in the input stream's state when the input is queued and in the
// thread's when the thread takes the message. SetKeyboardState sets the thread's toggles from bit
// 0. A key that an IME claimed turns none.
bool IsToggled(int vk);         // the calling thread's
bool IsToggledInInput(int vk);  // the input stream's
void SetToggled(int vk, bool on);  // both, and the state that threads start with

// The input stream and each thread's queue. A key typed, or sent with SendInput, goes into the
// calling thread's queue as a key message (WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is down without
// Ctrl, and for Alt itself), with the generic code for Shift, Ctrl and Alt, and an lParam of repeat
// count 1, the scan code in bits 16-23, the extended flag in bit 24, the previous state in bit 30
// and the transition in bit 31; it moves the asynchronous state at once. A KEYEVENTF_UNICODE input
// (wVk 0, wScan a UTF-16 unit) becomes a message of the key VK_PACKET with the character in
// wParam's high word and scan code 0: the virtual-key codes' table calls VK_PACKET "the low word of
// a 32-bit Virtual Key value", and KEYBDINPUT's remarks give it as the message's wParam.
//
// A message is taken out by the program's loop (ProgramTakesKeys) or by PeekMessageA: the
// installed hook is called for it, with its wParam as it is, HC_ACTION (HC_NOREMOVE for
// PM_NOREMOVE); when the hook answers non-zero the message is dropped and the next is taken.
// Taking a message out moves the thread's key state, and sets what GetMessageExtraInfo answers.
// PeekMessageA first delivers every message sent to the thread (SendMessageFromOtherThread), then
// takes the first posted message in the range, then the first key message; with PM_QS_ flags, only
// the kinds they name (PM_QS_INPUT: key messages only, PM_QS_POSTMESSAGE: posted ones only, sent
// ones only with PM_QS_SENDMESSAGE). PM_NOREMOVE copies the message out and leaves it queued;
// PM_NOYIELD changes nothing here.
//
// Whether the message stays at the head of the queue while the hook runs for it (as Wine 8 leaves
// it: a PeekMessageA inside the hook takes it out a second time, calling the hook again) or is
// taken out first (as newer Wine does).
enum class HookedMessage { StaysQueued, TakenFirst };
void SetHookedMessage(HookedMessage rule);
// Whether a PeekMessageA made inside the hook procedure calls the hook again for the key message
// it takes. KeyboardProc's page says the hook is called whenever a GetMessage or PeekMessage has a
// key message to process, and says nothing of a look made by the hook itself; Wine 8 calls it again
// (Reentered, as the layer starts). NotReentered takes the message out (its key state, its extra
// information) without calling the hook, as a system that keeps a hook from running inside itself.
enum class HookReentry { Reentered, NotReentered };
void SetHookReentry(HookReentry rule);
// What GetMessageExtraInfo answers while the hook runs for a message. KEYBDINPUT's page gives
// GetMessageExtraInfo as the way to read a keystroke's dwExtraInfo: the message being processed
// (CurrentMessage). Wine 8 answers that of the message taken before it (PreviousMessage, as the
// layer starts). Once a message is taken out, either way, it is the message's own.
enum class ExtraInfoRule { PreviousMessage, CurrentMessage };
void SetExtraInfoRule(ExtraInfoRule rule);
// Whether a look that asks for input only (PM_QS_INPUT) gets it while a message that another thread
// sent is pending. PeekMessage's page has PM_QS_INPUT process keyboard input and leaves the sent
// messages to PM_QS_SENDMESSAGE (InputPassesSentMessages, as the layer starts); Wine 8 answers no
// message at all until the sent one has been let through (SentMessagesBlockInput).
enum class SentMessageRule { InputPassesSentMessages, SentMessagesBlockInput };
void SetSentMessageRule(SentMessageRule rule);
// A key typed on the keyboard: its scan code is the keyboard's (the right Shift's differs from the
// left's), its extended flag set for the right Ctrl and Alt, the arrows and the keys above them.
void TypeKey(int vk, bool down);
// A character typed as another program's SendInput of KEYEVENTF_UNICODE types it (see above).
void TypeUnicode(wchar_t c, bool down);
// A key that the IME has claimed: a message of VK_PROCESSKEY with the key's scan code, which moves
// the key's down state as any key's and turns no toggle.
void TypeImeKey(int vk, bool down);
// The key messages in the calling thread's queue, and the messages posted to it.
size_t QueuedKeys();
size_t PostedMessages();
// A message that another thread sent to one of the calling thread's windows, waiting for the
// thread to look at its queue: PeekMessageA (when its flags let it) and the program's loop deliver
// each by calling windowProcedure, before they take anything. The messages waiting, and those
// delivered since Reset: a test can tell that the module's looks ran no window procedure.
void SendMessageFromOtherThread(void (*windowProcedure)());
size_t PendingSentMessages();
size_t DeliveredSentMessages();
// One message that the program took, with the modifiers that GetKeyState shows it then and the
// thread's Caps Lock and Num Lock toggles: what the program makes of a key.
struct TakenMessage {
    MSG msg;
    bool shift;
    bool ctrl;
    bool alt;
    bool capsLock;
    bool numLock;
};
// The program's message loop: takes every message of the calling thread's queue, posted ones
// first, as GetMessage would, until none is left (or 10,000 have been taken); what the program
// received, in order.
std::vector<TakenMessage> ProgramTakesKeys();
// The next SendInput calls take at most this many inputs each, as when input is refused part way
// (another desktop, a program of higher integrity); -1 takes every input.
void LimitSendInput(int inputs);
// User Interface Privilege Isolation: SendInput answers that every input went in (as many as
// LimitSendInput lets), but none reaches a queue or the input stream's state. SendInput's page
// says that neither its answer nor GetLastError tells when UIPI blocked it. KeyEvents still logs
// the inputs.
void DropSentInput(bool drop);

// SendInput log: every input that SendInput took, in order.
std::vector<KeyEvent> KeyEvents();
void ClearKeyEvents();

// Hook chain. SetWindowsHookExA hands out distinct non-null handles unless told to fail;
// UnhookWindowsHookEx fails for null, for a handle not installed, or when told to fail. A message
// taken out of a queue goes to the procedure of the newest hook installed; with none, to nobody.
// A hook has the bitness of the process that installed it (SetProcessBitness).
//
// Whether CallNextHookEx calls the hook behind. NewestOnly, as the layer starts: the newest hook
// alone runs, in whatever process is current, and CallNextHookEx answers SetNextHookResult.
// Walked: each hook passes the message on to the next, from the newest, and each runs where the
// SetWindowsHookEx remarks say: in the program when it has the program's bitness, and otherwise
// on the thread that installed it (GetCurrentProcessId answers its host while it runs); past the
// oldest, CallNextHookEx answers SetNextHookResult.
enum class HookChain { NewestOnly, Walked };
void SetHookChain(HookChain rule);
// In a walk, what comes of a hook of the program's bitness behind one that ran on its host's
// thread. The remarks say that both hooks may be called when a 32-bit hook is ahead of a 64-bit
// one, and nothing of a 64-bit hook ahead of a 32-bit one. ChainEnds, as Wine 8 plays it (and as
// the layer starts): the chain ends there, in either order, so only the newest hook's bitness is
// served. RunsInProgram: it runs in the program, in either order. RunsOnItsHostsThread: where the
// remarks promise both, in the program; behind a 64-bit hook that ran for a 32-bit program, on
// its own host's thread instead, so that the program's in-process call is skipped.
enum class AfterMarshalledHook { ChainEnds, RunsInProgram, RunsOnItsHostsThread };
void SetAfterMarshalledHook(AfterMarshalledHook rule);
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

// Security. The calling process runs as a user, S-1-5-21-1-2-3-USER, at an integrity level (the
// RID of its label, S-1-16-LEVEL), elevated or not; Reset gives FirstUser at MediumLevel, not
// elevated. A named section carries an owner and a label, as GetSecurityInfo answers them: those
// of the security descriptor it was made with, else the token's default owner (the user;
// Administrators, S-1-5-32-544, when elevated) and the token's level. As on
// Windows, a process may name as owner only its user or its default owner, and may give no label
// above its own level; a handle for writing to a section labelled above the caller's level is
// refused (no write up). What the DACL says is not played: every process here is of one user.
const DWORD FirstUser = 1000;
const DWORD LowLevel = 0x1000;
const DWORD MediumLevel = 0x2000;
const DWORD HighLevel = 0x3000;
void SetProcessToken(DWORD user, DWORD level, bool elevated = false);
// The SID of a user of SetProcessToken, byte for byte, and that of Administrators.
std::string UserSid(DWORD user);
std::string AdministratorsSid();
// The owner (empty: none) and label (0: none) of the named section, while it lives.
bool SectionSecurity(const char* name, std::string& owner, DWORD& label);
// The next values that BCryptGenRandom hands out, four bytes each, before it draws its own: a test
// makes the name that a host will choose foreseeable, as a squatter never can.
void SetNextRandom(const std::vector<DWORD>& values);

// OutputDebugStringA log, one entry per call.
std::vector<std::string> DebugOutput();

// Call log: once started, one line per call of a function that asks or changes the machine (USER
// and KERNEL; not the string and character functions lstr*, CharNextA, IsDBCSLeadByte, VkKeyScanA
// and GetACP, nor the thread-local slots Tls*, which are the thread's own memory), in call order, written as the call reads in code with the arguments that say what
// was asked: a window as its class name in quotes (null for none), a key by its VK_ name where
// win32.h has one and in hex otherwise, flags by their names joined by " | ", a string in quotes,
// a file object as file or mapping:
//   GetClassNameA("Edit", 256)  GetKeyState(VK_LCONTROL)  SendInput(4)  PeekMessageA(PM_REMOVE)
//   PeekMessageA(PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT)  GetQueueStatus(QS_KEY)
// Off until started, so that the hook's ordinary callers (benchmarks, threads) pay nothing for it.
void StartCallLog();
std::vector<std::string> Calls();
// The newest line alone, for a watch that would otherwise copy a long log at every call; and the
// log off again, emptied.
std::string LastCall();
void StopCallLog();
// A function called after each line is logged, or null; a test looks at the module's own state
// through it at the moment of a call.
void WatchCalls(void (*watch)());
// How many calls of USER32 functions there have been, on every thread and every machine, the
// ones the call log leaves out (VkKeyScanA, CharNextA) among them, logged or not: a test compares
// the count before and after what must call none.
size_t User32Calls();

// The simulated calls themselves are safe to make from several threads at once (the logs lock);
// setting the state up is not, and happens before the threads start.

}  // namespace sim
