// The simulated layer's own rules where they are easy to break unnoticed: what PeekMessageA takes
// for its flags, the toggles, what GetMessageExtraInfo answers inside the hook, whether a look
// inside the hook calls it again, and the message of a Unicode character. The module's tests rest
// on these; here they are pinned down without the module.
#include "platform/sim_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the hook heard: each call's code and wParam, and what GetMessageExtraInfo answered in it.
struct HookCall {
    int code;
    WPARAM wParam;
    LPARAM extraInside;
};
std::vector<HookCall> HookCalls;
// Set by a row: what the hook does besides noting the call (null: nothing).
void (*InsideTheHook)() = nullptr;

LRESULT CALLBACK NotingHook(int code, WPARAM wParam, LPARAM) {
    HookCalls.push_back(HookCall{code, wParam, GetMessageExtraInfo()});
    if (InsideTheHook) InsideTheHook();
    return 0;
}

// A fresh machine with the noting hook installed and nothing heard yet.
void FreshMachineWithHook() {
    sim::Reset();
    HookCalls.clear();
    InsideTheHook = nullptr;
    SetWindowsHookExA(WH_KEYBOARD, NotingHook, nullptr, 0);
}

// Sends the key-downs of A and B, with extra information 1 and 2; answers what SendInput did.
UINT SendAThenB() {
    INPUT inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = static_cast<WORD>('A' + i);
        inputs[i].ki.dwExtraInfo = static_cast<ULONG_PTR>(i + 1);
    }
    return SendInput(2, inputs, sizeof(INPUT));
}

size_t QueuedKeysWhenDelivered;
void ProgramWindowProcedure() { QueuedKeysWhenDelivered = sim::QueuedKeys(); }

TEST(SimLayer, PeekMessageTakesOnlyTheKindsItsFlagsName) {
    struct Case {
        const char* behaviour;
        UINT flags;
        const char* logged;
        UINT message;          // what comes out; 0: nothing
        size_t keysLeft;
        size_t postedLeft;
        size_t delivered;      // sent messages delivered
        int hookCode;          // the hook's code; -1: not called
    };
    const UINT Posted = 0x0400;  // WM_USER
    const Case cases[] = {
        {"no-filter-delivers-sent-then-takes-posted-first", PM_REMOVE, "PeekMessageA(PM_REMOVE)", Posted, 1, 0, 1, -1},
        {"qs-input-takes-the-key-and-no-posted-message", PM_REMOVE | PM_NOYIELD | PM_QS_INPUT,
         "PeekMessageA(PM_REMOVE | PM_NOYIELD | PM_QS_INPUT)", WM_KEYDOWN, 0, 1, 0, HC_ACTION},
        {"qs-postmessage-takes-no-key", PM_REMOVE | PM_QS_POSTMESSAGE, "PeekMessageA(PM_REMOVE | PM_QS_POSTMESSAGE)",
         Posted, 1, 0, 0, -1},
        {"qs-sendmessage-delivers-and-takes-nothing", PM_REMOVE | PM_QS_SENDMESSAGE,
         "PeekMessageA(PM_REMOVE | PM_QS_SENDMESSAGE)", 0, 1, 1, 1, -1},
        {"noremove-leaves-the-key-and-the-hook-hears-noremove", PM_NOREMOVE | PM_QS_INPUT,
         "PeekMessageA(PM_NOREMOVE | PM_QS_INPUT)", WM_KEYDOWN, 1, 1, 0, HC_NOREMOVE},
    };
    for (const Case& c : cases) {
        FreshMachineWithHook();
        sim::TypeKey('A', true);
        PostMessageA(nullptr, Posted, 0, 0);
        QueuedKeysWhenDelivered = 0;
        sim::SendMessageFromOtherThread(ProgramWindowProcedure);
        sim::StartCallLog();
        MSG msg{};
        const BOOL got = PeekMessageA(&msg, nullptr, 0, 0, c.flags);
        ASSERT_FALSE(sim::Calls().empty()) << c.behaviour;
        EXPECT_EQ(sim::Calls()[0], c.logged) << c.behaviour;
        EXPECT_EQ(got != FALSE, c.message != 0) << c.behaviour;
        if (got) {
            EXPECT_EQ(msg.message, c.message) << c.behaviour;
        }
        EXPECT_EQ(sim::QueuedKeys(), c.keysLeft) << c.behaviour;
        EXPECT_EQ(sim::PostedMessages(), c.postedLeft) << c.behaviour;
        EXPECT_EQ(sim::DeliveredSentMessages(), c.delivered) << c.behaviour;
        EXPECT_EQ(sim::PendingSentMessages(), 1 - c.delivered) << c.behaviour;
        // A sent message is delivered before anything is taken out.
        if (c.delivered) {
            EXPECT_EQ(QueuedKeysWhenDelivered, 1u) << c.behaviour;
        }
        ASSERT_EQ(HookCalls.size(), c.hookCode < 0 ? 0u : 1u) << c.behaviour;
        if (c.hookCode >= 0) {
            EXPECT_EQ(HookCalls[0].code, c.hookCode) << c.behaviour;
        }
        // A message left queued moves no key state; a key taken out does.
        EXPECT_EQ(GetKeyState('A') < 0, c.message == WM_KEYDOWN && c.keysLeft == 0) << c.behaviour;
    }
}

TEST(SimLayer, AFreshPressTurnsTheToggleInTheInputAtOnceAndInTheThreadWhenTaken) {
    struct Case {
        const char* behaviour;
        std::vector<std::pair<int, bool>> typed;  // key, down
        bool ime;                                 // typed as keys that the IME claimed
        bool toggled;                             // at the end, in both states
    };
    const Case cases[] = {
        {"a-tap-turns-it-on", {{VK_CAPITAL, true}, {VK_CAPITAL, false}}, false, true},
        {"an-auto-repeat-turns-nothing", {{VK_CAPITAL, true}, {VK_CAPITAL, true}, {VK_CAPITAL, false}}, false, true},
        {"two-taps-turn-it-back", {{VK_CAPITAL, true}, {VK_CAPITAL, false}, {VK_CAPITAL, true}, {VK_CAPITAL, false}},
         false, false},
        {"a-key-the-ime-claimed-turns-nothing", {{VK_CAPITAL, true}, {VK_CAPITAL, false}}, true, false},
    };
    for (const Case& c : cases) {
        sim::Reset();
        for (const auto& key : c.typed) c.ime ? sim::TypeImeKey(key.first, key.second) : sim::TypeKey(key.first, key.second);
        EXPECT_EQ(sim::IsToggledInInput(VK_CAPITAL), c.toggled) << c.behaviour;
        EXPECT_FALSE(sim::IsToggled(VK_CAPITAL)) << c.behaviour << ": before the thread takes the keys";
        const std::vector<sim::TakenMessage> taken = sim::ProgramTakesKeys();
        ASSERT_FALSE(taken.empty()) << c.behaviour;
        EXPECT_EQ(taken[0].capsLock, !c.ime) << c.behaviour << ": the first press, as the program took it";
        EXPECT_EQ(sim::IsToggled(VK_CAPITAL), c.toggled) << c.behaviour;
        EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, c.toggled ? 1 : 0) << c.behaviour;
        BYTE state[256];
        GetKeyboardState(state);
        EXPECT_EQ(state[VK_CAPITAL], c.toggled ? 1 : 0) << c.behaviour;
    }
    // SetKeyboardState sets the thread's toggles from bit 0, and leaves the input stream's.
    sim::Reset();
    BYTE state[256] = {};
    state[VK_NUMLOCK] = 0x01;
    SetKeyboardState(state);
    EXPECT_TRUE(sim::IsToggled(VK_NUMLOCK));
    EXPECT_FALSE(sim::IsToggledInInput(VK_NUMLOCK));
    EXPECT_EQ(GetKeyState(VK_NUMLOCK), 1);
}

// Two inputs with extra information 1 and 2, taken by the program's loop: the hook hears the
// previous message's (Wine 8) or its own (as documented); after each is taken, its own.
TEST(SimLayer, ExtraInformationInsideTheHookFollowsItsRule) {
    struct Case {
        const char* behaviour;
        sim::ExtraInfoRule rule;
        std::vector<LPARAM> inside;
    };
    const Case cases[] = {
        {"extra-of-the-message-taken-before", sim::ExtraInfoRule::PreviousMessage, {0, 1}},
        {"extra-of-the-message-itself", sim::ExtraInfoRule::CurrentMessage, {1, 2}},
    };
    for (const Case& c : cases) {
        FreshMachineWithHook();
        sim::SetExtraInfoRule(c.rule);
        ASSERT_EQ(SendAThenB(), 2u) << c.behaviour;
        sim::ProgramTakesKeys();
        std::vector<LPARAM> inside;
        for (const HookCall& call : HookCalls) inside.push_back(call.extraInside);
        EXPECT_EQ(inside, c.inside) << c.behaviour;
        EXPECT_EQ(GetMessageExtraInfo(), 2) << c.behaviour;
        EXPECT_EQ(SetMessageExtraInfo(7), 2) << c.behaviour;
        EXPECT_EQ(GetMessageExtraInfo(), 7) << c.behaviour;
    }
}

// Inside the hook for A, a look takes B out (the system takes A out first, so B is at the head):
// the hook hears of B again, or not, as the rule says; B is taken out either way.
MSG TakenInside;
void TakeTheNextKey() {
    if (HookCalls.size() == 1) PeekMessageA(&TakenInside, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT);
}

TEST(SimLayer, ALookInsideTheHookCallsItAgainOnlyWhenReentered) {
    struct Case {
        const char* behaviour;
        sim::HookReentry rule;
        std::vector<WPARAM> heard;
    };
    const Case cases[] = {
        {"reentered-hears-the-key-taken-inside", sim::HookReentry::Reentered, {'A', 'B'}},
        {"not-reentered-takes-it-silently", sim::HookReentry::NotReentered, {'A'}},
    };
    for (const Case& c : cases) {
        FreshMachineWithHook();
        sim::SetHookedMessage(sim::HookedMessage::TakenFirst);
        sim::SetHookReentry(c.rule);
        ASSERT_EQ(SendAThenB(), 2u) << c.behaviour;
        InsideTheHook = TakeTheNextKey;
        TakenInside = MSG{};
        const std::vector<sim::TakenMessage> taken = sim::ProgramTakesKeys();
        std::vector<WPARAM> heard;
        for (const HookCall& call : HookCalls) heard.push_back(call.wParam);
        EXPECT_EQ(heard, c.heard) << c.behaviour;
        EXPECT_EQ(TakenInside.wParam, WPARAM('B')) << c.behaviour;
        ASSERT_EQ(taken.size(), 1u) << c.behaviour;
        EXPECT_EQ(taken[0].msg.wParam, WPARAM('A')) << c.behaviour;
        EXPECT_LT(GetKeyState('B'), 0) << c.behaviour;
    }
}

// A character sent with KEYEVENTF_UNICODE, or typed by another program, comes as VK_PACKET with
// the character in wParam's high word and no scan code; the hook hears the same wParam, and the
// SendInput log keeps the whole character.
TEST(SimLayer, AUnicodeCharacterComesAsAPacketKeyWithTheCharacterInTheHighWord) {
    for (const wchar_t c : {L'\u00E9', L'\u20AC'}) {
        const WPARAM packet = VK_PACKET | static_cast<WPARAM>(c) << 16;
        FreshMachineWithHook();
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(c);
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        SendInput(1, &input, sizeof(INPUT));
        sim::TypeUnicode(c, false);
        const std::vector<sim::TakenMessage> taken = sim::ProgramTakesKeys();
        ASSERT_EQ(taken.size(), 2u) << int(c);
        EXPECT_EQ(taken[0].msg.message, UINT(WM_KEYDOWN)) << int(c);
        EXPECT_EQ(taken[1].msg.message, UINT(WM_KEYUP)) << int(c);
        for (const sim::TakenMessage& t : taken) {
            EXPECT_EQ(t.msg.wParam, packet) << int(c);
            EXPECT_EQ(HIWORD(t.msg.lParam) & 0xFF, 0) << int(c) << ": no scan code";
        }
        ASSERT_EQ(HookCalls.size(), 2u) << int(c);
        EXPECT_EQ(HookCalls[0].wParam, packet) << int(c);
        ASSERT_EQ(sim::KeyEvents().size(), 1u) << int(c);
        EXPECT_EQ(sim::KeyEvents()[0].scan, static_cast<WORD>(c)) << int(c);
    }
}

}  // namespace
