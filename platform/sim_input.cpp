// The simulated Win32 layer's input: key states and toggles, the input stream, each thread's queue
// of key messages, its posted messages and the messages sent to it, and the hook chain called as a
// message is taken out of the queue.
#include "platform/sim_machine.h"

#include "platform/sided_key.h"

#include <cstring>

using namespace sim_machine;

namespace {

std::atomic<unsigned long> nextMessageId{1};

std::string KeyArg(int vk) {
    switch (vk) {
    case VK_BACK: return "VK_BACK";
    case VK_TAB: return "VK_TAB";
    case VK_SHIFT: return "VK_SHIFT";
    case VK_CONTROL: return "VK_CONTROL";
    case VK_MENU: return "VK_MENU";
    case VK_CAPITAL: return "VK_CAPITAL";
    case VK_KANA: return "VK_KANA";
    case VK_IME_ON: return "VK_IME_ON";
    case VK_KANJI: return "VK_KANJI";
    case VK_IME_OFF: return "VK_IME_OFF";
    case VK_LWIN: return "VK_LWIN";
    case VK_RWIN: return "VK_RWIN";
    case VK_NUMLOCK: return "VK_NUMLOCK";
    case VK_SCROLL: return "VK_SCROLL";
    case VK_LSHIFT: return "VK_LSHIFT";
    case VK_RSHIFT: return "VK_RSHIFT";
    case VK_LCONTROL: return "VK_LCONTROL";
    case VK_RCONTROL: return "VK_RCONTROL";
    case VK_LMENU: return "VK_LMENU";
    case VK_RMENU: return "VK_RMENU";
    case VK_PROCESSKEY: return "VK_PROCESSKEY";
    case VK_PACKET: return "VK_PACKET";
    }
    return Hex(static_cast<unsigned>(vk));
}

}  // namespace

namespace sim {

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
void SetHookReentry(HookReentry rule) { machine.hookReentry = rule; }
void SetExtraInfoRule(ExtraInfoRule rule) { machine.extraInfoRule = rule; }
void SetSentMessageRule(SentMessageRule rule) { machine.sentMessageRule = rule; }
void SetHookChain(HookChain rule) { machine.hookChain = rule; }
void SetAfterMarshalledHook(AfterMarshalledHook rule) { machine.afterMarshalledHook = rule; }
void LimitSendInput(int inputs) { machine.sendLimit = inputs; }
void DropSentInput(bool drop) { machine.dropSentInput = drop; }
size_t QueuedKeys() { return ThisThread().input.size(); }
size_t PostedMessages() { return ThisThread().posted.size(); }

std::vector<KeyEvent> KeyEvents() { return LockedCopy(machine.keyEvents); }
void ClearKeyEvents() { LockedClear(machine.keyEvents); }

void FailSetHook(bool fail) { machine.failSetHook = fail; }
void FailUnhook(bool fail) { machine.failUnhook = fail; }
std::vector<SetHookCall> SetHookCalls() { return machine.setHookCalls; }
std::vector<HHOOK> InstalledHooks() {
    std::vector<HHOOK> handles;
    for (const Hook& hook : machine.installed) handles.push_back(hook.handle);
    return handles;
}
void SetNextHookResult(LRESULT result) { machine.nextHookResult = result; }

std::vector<NextHookCall> NextHookCalls() { return LockedCopy(machine.nextHookCalls); }
void ClearNextHookCalls() { LockedClear(machine.nextHookCalls); }

}  // namespace sim

// ---- USER ----

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
    CountUser32Call();
    if (Logging())
        Log("SetWindowsHookExA(" + (idHook == WH_KEYBOARD ? std::string("WH_KEYBOARD") : Hex(idHook)) + ", " +
            Hex(reinterpret_cast<uintptr_t>(hmod)) + ", " + std::to_string(dwThreadId) + ")");
    machine.setHookCalls.push_back(sim::SetHookCall{idHook, lpfn, hmod, dwThreadId});
    if (machine.failSetHook) return nullptr;
    HHOOK hook = reinterpret_cast<HHOOK>(machine.nextHookValue);
    machine.nextHookValue += 0x10;
    machine.installed.push_back(Hook{hook, lpfn, machine.currentProcess, BitsOf(machine.currentProcess)});
    return hook;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
    CountUser32Call();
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

namespace {
LRESULT RunHook(ThreadState& thread, int index, int code, WPARAM wParam, LPARAM lParam);
}  // namespace

// Within a walk of the chain (sim::HookChain::Walked), the next hook runs, as the system's
// CallNextHookEx does, whatever handle it is given; otherwise, and past the oldest hook, the call
// answers SetNextHookResult.
LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    CountUser32Call();
    if (Logging())
        Log("CallNextHookEx(" + Hex(reinterpret_cast<uintptr_t>(hhk)) + ", " + std::to_string(nCode) + ", " +
            Hex(wParam) + ")");
    {
        std::lock_guard<std::mutex> hold(logLock);
        machine.nextHookCalls.push_back(sim::NextHookCall{hhk, nCode, wParam, lParam});
    }
    ThreadState& thread = ThisThread();
    if (thread.walkAt < 0) return machine.nextHookResult;
    return RunHook(thread, thread.walkAt - 1, nCode, wParam, lParam);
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

// GetKeyState's answer: negative while the key is down, the low bit set while it is toggled.
SHORT KeyStateOf(const bool (&down)[256], const bool (&toggled)[256], int vk) {
    return static_cast<SHORT>((IsDown(down, vk) ? 0xFF80 : 0) | (toggled[vk & 0xFF] ? 1 : 0));
}

}  // namespace

SHORT WINAPI GetKeyState(int nVirtKey) {
    CountUser32Call();
    if (Logging()) Log("GetKeyState(" + KeyArg(nVirtKey) + ")");
    const ThreadState& thread = ThisThread();
    return KeyStateOf(thread.keyDown, thread.toggled, nVirtKey);
}

// The low bit of GetAsyncKeyState tells whether the key was pressed since the last call, which
// nothing here asks; it stays clear.
SHORT WINAPI GetAsyncKeyState(int vKey) {
    CountUser32Call();
    if (Logging()) Log("GetAsyncKeyState(" + KeyArg(vKey) + ")");
    std::lock_guard<std::mutex> hold(logLock);
    return IsDown(machine.asyncKeyDown, vKey) ? SHORT(0xFF80) : SHORT(0);
}

BOOL WINAPI GetKeyboardState(BYTE* lpKeyState) {
    CountUser32Call();
    if (Logging()) Log("GetKeyboardState()");
    const ThreadState& thread = ThisThread();
    for (int vk = 0; vk < 256; ++vk)
        lpKeyState[vk] = static_cast<BYTE>((IsDown(thread.keyDown, vk) ? 0x80 : 0) | (thread.toggled[vk] ? 1 : 0));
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

// A key goes down or up in a state table of down keys and toggles: a fresh press turns the
// toggle of the key, and of its generic code when that was up too.
void Press(bool (&down)[256], bool (&toggled)[256], int key, bool up, bool toggles) {
    const int generic = GenericOf(key);
    if (!up && toggles) {
        if (generic != key && !IsDown(down, generic)) toggled[generic] = !toggled[generic];
        if (!down[key]) toggled[key] = !toggled[key];
    }
    down[key] = !up;
    if (up) down[generic] = false;
}

// What a queued input is: a key of the keyboard, a character (VK_PACKET), or a key that the IME
// claimed (VK_PROCESSKEY).
enum class InputKind { Key, Character, ImeKey };

// Puts one input into the calling thread's queue as a key message, and moves the input stream's
// state. vk and scan as KEYBDINPUT holds them; for a character, scan is the character.
void Queue(int vk, WORD scan, DWORD flags, ULONG_PTR extra, InputKind kind) {
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    const bool extended = kind != InputKind::Character && (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    const BYTE scanCode = kind == InputKind::Character ? 0 : static_cast<BYTE>(scan);
    const int key =
        kind == InputKind::Character ? VK_PACKET : SidedKey(static_cast<BYTE>(vk & 0xFF), scanCode, extended);
    const bool toggles = kind != InputKind::ImeKey;
    bool before;
    bool alt;
    bool ctrl;
    {
        std::lock_guard<std::mutex> hold(logLock);
        before = IsDown(machine.asyncKeyDown, key);
        alt = IsDown(machine.asyncKeyDown, VK_MENU);
        ctrl = IsDown(machine.asyncKeyDown, VK_CONTROL);
        Press(machine.asyncKeyDown, machine.asyncToggled, key, up, toggles);
    }
    const bool system = IsAltKey(key) || (alt && !ctrl);
    MSG msg;
    std::memset(&msg, 0, sizeof msg);
    msg.hwnd = machine.focus;
    msg.message = system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    switch (kind) {
    case InputKind::Key: msg.wParam = static_cast<WPARAM>(GenericOf(key)); break;
    case InputKind::Character: msg.wParam = static_cast<WPARAM>(VK_PACKET | static_cast<DWORD>(scan) << 16); break;
    case InputKind::ImeKey: msg.wParam = VK_PROCESSKEY; break;
    }
    msg.lParam = static_cast<LPARAM>(static_cast<int32_t>(1u | static_cast<DWORD>(scanCode) << 16 |
                                                          (extended ? 1u << 24 : 0u) | (before ? 1u << 30 : 0u) |
                                                          (up ? 1u << 31 : 0u)));
    ThisThread().input.push_back(QueuedKey{nextMessageId++, msg, static_cast<BYTE>(key), extra, toggles});
}

// The thread takes a key message: its key state follows it.
void Accept(ThreadState& thread, const QueuedKey& queued) {
    const bool up = (static_cast<DWORD>(queued.msg.lParam) & 0x80000000u) != 0;
    Press(thread.keyDown, thread.toggled, queued.key, up, queued.toggles);
}

// Runs the hook at index of the chain (0 the oldest) for a message of the walk's program, where
// the SetWindowsHookEx remarks say it runs: in the program when it has the program's bitness, on
// the thread that installed it otherwise, so that GetCurrentProcessId answers its host's id while
// it runs. A hook of the program's bitness after one that ran on its host's thread runs as
// sim::AfterMarshalledHook says. Before the oldest hook, the chain's end answers SetNextHookResult.
LRESULT RunHook(ThreadState& thread, int index, int code, WPARAM wParam, LPARAM lParam) {
    if (index < 0) return machine.nextHookResult;
    const Hook hook = machine.installed[static_cast<size_t>(index)];
    DWORD runsIn = thread.walkProgram;
    if (hook.bits != BitsOf(thread.walkProgram)) {
        runsIn = hook.process;
    } else if (thread.marshalledBits != 0) {
        switch (machine.afterMarshalledHook) {
        case sim::AfterMarshalledHook::ChainEnds: return machine.nextHookResult;
        case sim::AfterMarshalledHook::RunsInProgram: break;
        case sim::AfterMarshalledHook::RunsOnItsHostsThread:
            // Only where the remarks leave it open: after a 64-bit hook ran for a 32-bit program.
            if (thread.marshalledBits == 64) runsIn = hook.process;
            break;
        }
    }
    const DWORD process = machine.currentProcess;
    const int at = thread.walkAt;
    const int marshalledBits = thread.marshalledBits;
    machine.currentProcess = runsIn;
    thread.walkAt = index;
    if (runsIn != thread.walkProgram) thread.marshalledBits = hook.bits;
    const LRESULT result = hook.proc(code, wParam, lParam);
    machine.currentProcess = process;
    thread.walkAt = at;
    thread.marshalledBits = marshalledBits;
    return result;
}

// Calls the newest hook, and with sim::HookChain::Walked the chain behind it as each hook passes
// the message on; the thread counts itself inside the hook while it runs.
LRESULT CallHook(ThreadState& thread, int code, WPARAM wParam, LPARAM lParam) {
    if (machine.installed.empty()) return 0;
    ++thread.hookDepth;
    LRESULT result;
    if (machine.hookChain == sim::HookChain::NewestOnly) {
        result = machine.installed.back().proc(code, wParam, lParam);
    } else {
        const int at = thread.walkAt;
        const DWORD program = thread.walkProgram;
        const int marshalledBits = thread.marshalledBits;
        thread.walkAt = -1;
        thread.walkProgram = machine.currentProcess;
        thread.marshalledBits = 0;
        result = RunHook(thread, static_cast<int>(machine.installed.size()) - 1, code, wParam, lParam);
        thread.walkAt = at;
        thread.walkProgram = program;
        thread.marshalledBits = marshalledBits;
    }
    --thread.hookDepth;
    return result;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The kinds of message that a look takes: with no PM_QS_ flag, all of them.
struct Kinds {
    bool sent;
    bool posted;
    bool input;
};

Kinds KindsOf(UINT flags) {
    const UINT queues = flags >> 16;
    if (queues == 0) return Kinds{true, true, true};
    return Kinds{(queues & QS_SENDMESSAGE) != 0, (queues & QS_POSTMESSAGE) != 0, (queues & QS_KEY) != 0};
}

// Each message sent to the thread, in turn: its window procedure runs.
void DeliverSent(ThreadState& thread) {
    while (!thread.sent.empty()) {
        void (*windowProcedure)() = thread.sent.front();
        thread.sent.pop_front();
        {
            std::lock_guard<std::mutex> hold(logLock);
            ++machine.deliveredSent;
        }
        windowProcedure();
    }
}

// Takes the next message of the calling thread in [first, last] (all: 0, 0) of the kinds given,
// sent ones delivered first, posted ones taken before key messages; false when there is none.
// Unless remove, the message is copied out and stays queued. The hook is called for each key
// message as the system calls it, and may drop it.
bool Take(MSG& out, UINT first, UINT last, Kinds kinds, bool remove) {
    ThreadState& thread = ThisThread();
    if (kinds.sent) DeliverSent(thread);
    if (!thread.sent.empty() && machine.sentMessageRule == sim::SentMessageRule::SentMessagesBlockInput) return false;
    for (;;) {
        if (kinds.posted) {
            for (size_t i = 0; i < thread.posted.size(); ++i) {
                if (!InRange(thread.posted.at(i).message, first, last)) continue;
                out = thread.posted.at(i);
                if (remove) thread.posted.erase(i);
                thread.lastExtra = 0;
                return true;
            }
        }
        if (!kinds.input || thread.input.empty() || !InRange(thread.input.front().msg.message, first, last))
            return false;
        const QueuedKey head = thread.input.front();
        const bool hooked = thread.hookDepth == 0 || machine.hookReentry == sim::HookReentry::Reentered;
        const bool takenFirst = remove && machine.hookedMessage == sim::HookedMessage::TakenFirst;
        if (takenFirst) {
            thread.input.pop_front();
            Accept(thread, head);
        }
        LRESULT dropped = 0;
        if (hooked) {
            if (machine.extraInfoRule == sim::ExtraInfoRule::CurrentMessage) thread.lastExtra = head.extra;
            dropped = CallHook(thread, remove ? HC_ACTION : HC_NOREMOVE, head.msg.wParam, head.msg.lParam);
        }
        // Left queued while the hook ran, it is taken out now (a message that the hook drops, even
        // from a look that leaves messages queued), unless a look inside the hook took it already.
        if ((remove || dropped != 0) && !takenFirst && !thread.input.empty() && thread.input.front().id == head.id) {
            thread.input.pop_front();
            Accept(thread, head);
        }
        if (dropped != 0) continue;
        out = head.msg;
        thread.lastExtra = head.extra;
        return true;
    }
}

const Kinds AllKinds{true, true, true};

// The flags of a PeekMessageA as the call reads in code: "PM_REMOVE | PM_NOYIELD | PM_QS_INPUT".
std::string PeekFlagsArg(UINT flags) {
    std::string text = flags & PM_REMOVE ? "PM_REMOVE" : "PM_NOREMOVE";
    if (flags & PM_NOYIELD) text += " | PM_NOYIELD";
    UINT rest = flags & ~UINT(PM_REMOVE | PM_NOYIELD);
    const struct {
        UINT value;
        const char* name;
    } queues[] = {{PM_QS_INPUT, "PM_QS_INPUT"}, {PM_QS_POSTMESSAGE, "PM_QS_POSTMESSAGE"},
                  {PM_QS_SENDMESSAGE, "PM_QS_SENDMESSAGE"}};
    for (const auto& q : queues) {
        if ((rest & q.value) != q.value) continue;
        text += std::string(" | ") + q.name;
        rest &= ~q.value;
    }
    if (rest != 0) text += " | " + Hex(rest);
    return text;
}

// The flags of a GetQueueStatus by their names: "QS_KEY", "QS_INPUT | QS_POSTMESSAGE".
std::string QueueFlagsArg(UINT flags) {
    std::string text;
    const struct {
        UINT value;
        const char* name;
    } names[] = {{QS_INPUT, "QS_INPUT"}, {QS_KEY, "QS_KEY"}, {QS_POSTMESSAGE, "QS_POSTMESSAGE"},
                 {QS_SENDMESSAGE, "QS_SENDMESSAGE"}};
    for (const auto& n : names) {
        if ((flags & n.value) != n.value) continue;
        text += (text.empty() ? "" : " | ") + std::string(n.name);
        flags &= ~n.value;
    }
    if (flags != 0 || text.empty()) text += (text.empty() ? "" : " | ") + Hex(flags);
    return text;
}

}  // namespace

// A generic Shift, Ctrl or Alt reads down whenever a side does; it is down by itself only where
// neither side is. The toggles come from bit 0.
BOOL WINAPI SetKeyboardState(BYTE* lpKeyState) {
    CountUser32Call();
    if (Logging()) Log("SetKeyboardState()");
    ThreadState& thread = ThisThread();
    for (int vk = 0; vk < 256; ++vk) {
        thread.keyDown[vk] = (lpKeyState[vk] & 0x80) != 0;
        thread.toggled[vk] = (lpKeyState[vk] & 0x01) != 0;
    }
    for (int side : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU})
        if (thread.keyDown[side]) thread.keyDown[GenericOf(side)] = false;
    return TRUE;
}

namespace sim {

void TypeKey(int vk, bool down) {
    Queue(vk, ScanOf(vk), (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0), 0,
          InputKind::Key);
}

void TypeUnicode(wchar_t c, bool down) {
    Queue(0, static_cast<WORD>(c), KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP), 0, InputKind::Character);
}

void TypeImeKey(int vk, bool down) {
    Queue(vk, ScanOf(vk), (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0), 0,
          InputKind::ImeKey);
}

bool IsToggled(int vk) { return ThisThread().toggled[vk & 0xFF]; }

bool IsToggledInInput(int vk) {
    std::lock_guard<std::mutex> hold(logLock);
    return machine.asyncToggled[vk & 0xFF];
}

void SetToggled(int vk, bool on) {
    machine.threadStartToggled[vk & 0xFF] = on;
    ThisThread().toggled[vk & 0xFF] = on;
    std::lock_guard<std::mutex> hold(logLock);
    machine.asyncToggled[vk & 0xFF] = on;
}

void SendMessageFromOtherThread(void (*windowProcedure)()) { ThisThread().sent.push_back(windowProcedure); }
size_t PendingSentMessages() { return ThisThread().sent.size(); }

size_t DeliveredSentMessages() { return LockedCopy(machine.deliveredSent); }

std::vector<TakenMessage> ProgramTakesKeys() {
    std::vector<TakenMessage> received;
    MSG msg;
    // Bounded, so that keys that never stop coming (a binding that runs away) end a test, not hang it.
    while (received.size() < 10000 && Take(msg, 0, 0, AllKinds, true)) {
        const ThreadState& thread = ThisThread();
        received.push_back(TakenMessage{msg, IsDown(thread.keyDown, VK_SHIFT), IsDown(thread.keyDown, VK_CONTROL),
                                        IsDown(thread.keyDown, VK_MENU), thread.toggled[VK_CAPITAL],
                                        thread.toggled[VK_NUMLOCK]});
    }
    return received;
}

}  // namespace sim

UINT WINAPI SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) {
    CountUser32Call();
    if (Logging()) Log("SendInput(" + std::to_string(cInputs) + ")");
    if (cbSize != static_cast<int>(sizeof(INPUT))) return 0;
    UINT count = cInputs;
    if (machine.sendLimit >= 0 && count > static_cast<UINT>(machine.sendLimit)) count = static_cast<UINT>(machine.sendLimit);
    for (UINT i = 0; i < count; ++i) {
        const KEYBDINPUT& ki = pInputs[i].ki;
        {
            std::lock_guard<std::mutex> hold(logLock);
            machine.keyEvents.push_back(sim::KeyEvent{static_cast<BYTE>(ki.wVk), ki.wScan, ki.dwFlags, ki.dwExtraInfo});
        }
        if (machine.dropSentInput) continue;
        const InputKind kind = (ki.dwFlags & KEYEVENTF_UNICODE) != 0 ? InputKind::Character : InputKind::Key;
        Queue(ki.wVk, ki.wScan, ki.dwFlags, ki.dwExtraInfo, kind);
    }
    return count;
}

BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    CountUser32Call();
    if (Logging()) Log("PeekMessageA(" + PeekFlagsArg(wRemoveMsg) + ")");
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (Take(*lpMsg, wMsgFilterMin, wMsgFilterMax, KindsOf(wRemoveMsg), remove)) return TRUE;
    if (machine.foregroundOnEmpty) {
        machine.foreground = machine.nextForeground;
        machine.foregroundOnEmpty = false;
    }
    return FALSE;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CountUser32Call();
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

// The kinds asked for that the queue holds, in both words: the high word's "in the queue" and the
// low word's "arrived since the last look" are not told apart here.
DWORD WINAPI GetQueueStatus(UINT flags) {
    CountUser32Call();
    if (Logging()) Log("GetQueueStatus(" + QueueFlagsArg(flags) + ")");
    const ThreadState& thread = ThisThread();
    DWORD held = 0;
    if (!thread.input.empty()) held |= QS_KEY;
    if (!thread.posted.empty()) held |= QS_POSTMESSAGE;
    if (!thread.sent.empty()) held |= QS_SENDMESSAGE;
    held &= flags;
    return held << 16 | held;
}

LPARAM WINAPI GetMessageExtraInfo() {
    CountUser32Call();
    if (Logging()) Log("GetMessageExtraInfo()");
    return static_cast<LPARAM>(ThisThread().lastExtra);
}

LPARAM WINAPI SetMessageExtraInfo(LPARAM lParam) {
    CountUser32Call();
    if (Logging()) Log("SetMessageExtraInfo()");
    ThreadState& thread = ThisThread();
    const LPARAM previous = static_cast<LPARAM>(thread.lastExtra);
    thread.lastExtra = static_cast<ULONG_PTR>(lParam);
    return previous;
}
