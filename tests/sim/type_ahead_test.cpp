// Keys typed ahead of a binding, on the simulated thread's queue: keys typed all at once, before
// the program takes any, then the program's message loop with the hook installed; what the program
// receives, in the key notation. Each row runs under every way the system may treat the hook's
// message that Microsoft's documentation leaves open and Wine shows: the message still queued while
// the hook runs (Wine 8) or taken out first; the hook called again for a message taken inside it
// (Wine 8) or not; GetMessageExtraInfo answering for the message before (Wine 8) or the current one.
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/key_names.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// One way the system may treat the hook's message, and its name in a failure.
struct SystemRule {
    sim::HookedMessage hooked;
    sim::HookReentry reentry;
    sim::ExtraInfoRule extra;
    std::string name;
};

// All eight.
std::vector<SystemRule> AllRules() {
    std::vector<SystemRule> rules;
    for (auto hooked : {sim::HookedMessage::StaysQueued, sim::HookedMessage::TakenFirst})
        for (auto reentry : {sim::HookReentry::Reentered, sim::HookReentry::NotReentered})
            for (auto extra : {sim::ExtraInfoRule::PreviousMessage, sim::ExtraInfoRule::CurrentMessage})
                rules.push_back(SystemRule{
                    hooked, reentry, extra,
                    std::string(hooked == sim::HookedMessage::StaysQueued ? "trigger-stays-queued" : "trigger-taken-first") +
                        (reentry == sim::HookReentry::Reentered ? ", hook-reentered" : ", hook-not-reentered") +
                        (extra == sim::ExtraInfoRule::PreviousMessage ? ", extra-of-previous" : ", extra-of-current")});
    return rules;
}
const std::vector<SystemRule> Rules = AllRules();

// The modifiers as the typed keys name them.
int ModifierKey(const std::string& name) {
    if (name == "Ctrl") return VK_LCONTROL;
    if (name == "Shift") return VK_LSHIFT;
    if (name == "Alt") return VK_LMENU;
    return 0;
}

// Types keys, space-separated: "a" or "HOME" is a press and release of the key, "C-a" the same
// with Ctrl around it; "+Ctrl", "+a" hold a key down (again: an auto-repeat), "-Ctrl", "-a" let it
// go; "ime:k" a tap of the key k that an IME claims; "u:e9" a character that a program sends as
// Unicode (its code in hex), pressed and released.
void Type(const std::string& keys) {
    std::istringstream words(keys);
    std::string word;
    while (words >> word) {
        if (word.rfind("ime:", 0) == 0) {
            const int vk = VirtualKeyOf(ParseKeySpec(word.substr(4).c_str()));
            sim::TypeImeKey(vk, true);
            sim::TypeImeKey(vk, false);
            continue;
        }
        if (word.rfind("u:", 0) == 0) {
            const wchar_t c = static_cast<wchar_t>(std::stoi(word.substr(2), nullptr, 16));
            sim::TypeUnicode(c, true);
            sim::TypeUnicode(c, false);
            continue;
        }
        if (word[0] == '+' || word[0] == '-') {
            const std::string name = word.substr(1);
            const int modifier = ModifierKey(name);
            sim::TypeKey(modifier != 0 ? modifier : VirtualKeyOf(ParseKeySpec(name.c_str())), word[0] == '+');
            continue;
        }
        const KeyCode code = ParseKeySpec(word.c_str());
        if (code & KeyCtrl) sim::TypeKey(VK_LCONTROL, true);
        sim::TypeKey(VirtualKeyOf(code), true);
        sim::TypeKey(VirtualKeyOf(code), false);
        if (code & KeyCtrl) sim::TypeKey(VK_LCONTROL, false);
    }
}

// The key-downs that the program received, but the modifiers' own and the mask key's, each with
// the modifiers that its key state showed then: "b HOME x", "C-e". Letters in lower case, as the
// notation types them, and in upper case while Caps Lock is on ("X"); an IME's key as "ime", a
// Unicode character as "u:" and its code in hex.
std::string Received(const std::vector<sim::TakenMessage>& taken) {
    std::string out;
    for (const sim::TakenMessage& t : taken) {
        const int vk = static_cast<int>(VirtualKeyOf(t.msg.wParam));
        if (t.msg.message != WM_KEYDOWN && t.msg.message != WM_SYSKEYDOWN) continue;
        if (vk == VK_CONTROL || vk == VK_SHIFT || vk == VK_MENU || vk == MaskKey) continue;
        std::string name = VirtualKeyText(vk);
        if (vk >= 'A' && vk <= 'Z') name = std::string(1, static_cast<char>(vk - (t.capsLock ? 0 : 'A' - 'a')));
        if (vk == VK_PROCESSKEY) name = "ime";
        if (vk == VK_PACKET) {
            std::ostringstream code;
            code << "u:" << std::hex << HIWORD(t.msg.wParam);
            name = code.str();
        }
        out += (out.empty() ? "" : " ") + std::string(t.ctrl ? "C-" : "") + (t.alt ? "M-" : "") + (t.shift ? "S-" : "") +
               name;
    }
    return out;
}

// A process of a program: the module attached with the table of the rows, its hook installed by a
// host elsewhere, on the given rule of the system.
void StartProgram(const std::vector<ModeRow>& modes, const SystemRule& rule) {
    PrepareKeyPress(modes, InEdit, {});
    FillKeyNameTable();  // as the attach fills it
    ASSERT_EQ(Keybind_SetHook(), 1);
    HookInstalledHere = false;
    sim::SetHookedMessage(rule.hooked);
    sim::SetHookReentry(rule.reentry);
    sim::SetExtraInfoRule(rule.extra);
}

// Which modifiers are down once the program has taken every key: for the thread and in the input
// stream, "" when none. A burst must never leave one down.
std::string ModifiersLeftDown() {
    std::string down;
    for (int vk : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN}) {
        if (GetKeyState(vk) < 0) down += VirtualKeyText(vk) + " (thread) ";
        if (GetAsyncKeyState(vk) < 0) down += VirtualKeyText(vk) + " (input) ";
    }
    return down;
}

const ModeRow Editing{"Edit", "", "", {{"C-a", "HOME", true}, {"C-e", "END", true}, {"C-f", "RIGHT", true},
                                       {"C-b", "LEFT", true}}};

TEST(TypeAhead, KeysTypedAheadComeOutInTheOrderTheyWereTyped) {
    struct Case {
        const char* behaviour;
        std::vector<ModeRow> modes;
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        {"keys-behind-a-trigger-come-after-its-sequence", {Editing}, "b C-a x y", "b HOME x y"},
        {"a-queued-trigger-fires-in-its-turn", {Editing}, "C-a x C-e y", "HOME x END y"},
        {"ctrl-held-across-queued-keys-fires-each", {Editing}, "+Ctrl f f b -Ctrl x", "RIGHT RIGHT LEFT x"},
        {"ctrl-released-between-queued-keys-types-plainly", {Editing}, "+Ctrl f -Ctrl f +Ctrl f -Ctrl",
         "RIGHT f RIGHT"},
        {"rolled-keys-fire-in-order", {Editing}, "+Ctrl +f +b -f +e -b -e -Ctrl x", "RIGHT LEFT END x"},
        {"shift-typed-ahead-keeps-its-side", {Editing}, "C-a +Shift x -Shift y", "HOME S-x y"},
        {"binding-added-to-its-trigger-comes-before-the-keys-behind", {{"Edit", "", "", {{"C-a", "HOME"}}}},
         "C-a x", "C-a HOME x"},
        {"auto-repeats-of-a-trigger-each-fire-once", {Editing}, "+Ctrl +f +f +f -f -Ctrl", "RIGHT RIGHT RIGHT"},
    };
    for (const auto& rule : Rules) {
        for (const Case& c : cases) {
            StartProgram(c.modes, rule);
            Type(c.typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), c.received) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(sim::QueuedKeys() + sim::PostedMessages(), 0u) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(ModifiersLeftDown(), "") << c.behaviour << " (" << rule.name << ")";
        }
    }
}

// The room for kept keys is bounded: the keys beyond it, still queued ahead of what the binding
// sends, are taken in further rounds, each sent behind the one before, so that they too keep their
// place. Twice and three times the room, with a trigger among the keys beyond it.
TEST(TypeAhead, KeysBeyondTheRoomFollowInRounds) {
    for (int rooms : {2, 3}) {
        std::string typed = "C-a";
        std::string expected = "HOME";
        for (int i = 0; i < rooms * TypedAhead::Room / 2; ++i) {
            const std::string key = i == TypedAhead::Room / 2 + 3 ? "C-e" : std::string(1, static_cast<char>('b' + i % 24));
            typed += " " + key;
            expected += " " + std::string(key == "C-e" ? "END" : key);
        }
        for (const auto& rule : Rules) {
            StartProgram({Editing}, rule);
            Type(typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), expected) << rooms << " rooms, " << rule.name;
            EXPECT_EQ(sim::QueuedKeys() + sim::PostedMessages(), 0u) << rooms << " rooms, " << rule.name;
            EXPECT_EQ(ModifiersLeftDown(), "") << rooms << " rooms, " << rule.name;
        }
    }
}

// When SendInput takes only part of the keystrokes (another desktop, a program of higher
// integrity), the kept keys that did not go in are posted to their window: they arrive, as posted
// messages come before input, ahead of what did go in, but none is lost.
TEST(TypeAhead, KeptKeysThatSendInputRefusesArePosted) {
    struct Case {
        const char* behaviour;
        int limit;
        const char* received;
    };
    const Case cases[] = {
        {"all-refused-kept-keys-still-arrive", 0, "x y"},
        {"binding-in-but-kept-keys-refused", 3, "x y HOME"},
        {"some-kept-keys-in-the-rest-posted", 6, "x y HOME"},
    };
    for (const Case& c : cases) {
        StartProgram({Editing}, Rules[0]);
        Type("C-a x y");
        sim::LimitSendInput(c.limit);
        const std::string received = Received(sim::ProgramTakesKeys());
        EXPECT_EQ(received, c.received) << c.behaviour;
    }
}

// Keys that the module sends set off bindings in their turn, to a depth of three: a chain of
// bindings works, and one that feeds back into itself stops.
TEST(TypeAhead, ChainsOfBindingsStopAtTheDepthBound) {
    struct Case {
        const char* behaviour;
        std::vector<BindingRow> bindings;
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        {"chain-of-two-fires", {{"C-a", "C-e", true}, {"C-e", "END", true}}, "C-a", "END"},
        {"chain-of-three-fires", {{"C-a", "C-b", true}, {"C-b", "C-e", true}, {"C-e", "END", true}}, "C-a", "END"},
        {"chain-of-four-stops-at-the-third", {{"C-a", "C-b", true}, {"C-b", "C-d", true}, {"C-d", "C-e", true},
                                              {"C-e", "END", true}},
         "C-a", "C-e"},
        {"binding-feeding-back-stops-after-three-rounds", {{"C-e", "x C-e", true}}, "C-e", "x x x C-e"},
        {"binding-feeding-back-twice-stops-as-well", {{"C-e", "C-e C-e", true}}, "C-e",
         "C-e C-e C-e C-e C-e C-e C-e C-e"},
        {"each-typed-key-starts-afresh", {{"C-e", "x C-e", true}}, "C-e C-e", "x x x C-e x x x C-e"},
        {"key-without-modifiers-bound-to-itself-stops", {{"RIGHT", "RIGHT"}}, "RIGHT", "RIGHT RIGHT RIGHT RIGHT"},
        {"key-replaced-by-itself-stops", {{"RIGHT", "RIGHT", true}}, "RIGHT", "RIGHT"},
    };
    for (const auto& rule : Rules) {
        for (const Case& c : cases) {
            StartProgram({{"Edit", "", "", c.bindings}}, rule);
            Type(c.typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), c.received) << c.behaviour << " (" << rule.name << ")";
        }
    }
}

// More keys than the room holds, typed all at once with Ctrl held across them: every one fires in
// its turn, and Ctrl is up once the last key is, for the thread and in the input stream.
TEST(TypeAhead, MoreKeysThanTheRoomWithCtrlHeldAllFire) {
    std::string typed = "+Ctrl";
    std::string expected;
    for (int i = 0; i < TypedAhead::Room * 3 / 4; ++i) {
        typed += i % 2 ? " f" : " b";
        expected += i % 2 ? "RIGHT " : "LEFT ";
    }
    typed += " -Ctrl x";
    expected += "x";
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        Type(typed);
        EXPECT_EQ(Received(sim::ProgramTakesKeys()), expected) << rule.name;
        EXPECT_EQ(ModifiersLeftDown(), "") << rule.name;
    }
}

// Past the room, the keys beyond it follow in rounds. A key that the user types while the rounds are
// being sent can land between two of them: it lands inside no chord (each round ends with no
// modifier of its own down) and types as typed, and no modifier stays down.
int RoundsSent = 0;
bool TypedBetweenRounds = false;
void TypeBetweenTheFirstTwoRounds() {
    const std::string last = sim::LastCall();
    if (last.rfind("SendInput(", 0) == 0) ++RoundsSent;
    if (RoundsSent == 1 && !TypedBetweenRounds && last.rfind("PeekMessageA(", 0) == 0) {
        TypedBetweenRounds = true;
        sim::TypeKey('Z', true);
        sim::TypeKey('Z', false);
        sim::WatchCalls(nullptr);
        sim::StopCallLog();
    }
}

TEST(TypeAhead, AKeyTypedBetweenRoundsLandsInNoChord) {
    std::string typed = "+Ctrl";
    for (int i = 0; i < TypedAhead::Room; ++i) typed += " f";
    typed += " -Ctrl";
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        Type(typed);
        RoundsSent = 0;
        TypedBetweenRounds = false;
        sim::StartCallLog();
        sim::WatchCalls(TypeBetweenTheFirstTwoRounds);
        const std::string received = Received(sim::ProgramTakesKeys());
        sim::WatchCalls(nullptr);
        ASSERT_TRUE(TypedBetweenRounds) << rule.name << ": the keys did not overflow the room";
        std::string rights;
        size_t count = 0;
        for (size_t at = received.find("RIGHT"); at != std::string::npos; at = received.find("RIGHT", at + 1)) ++count;
        EXPECT_EQ(count, static_cast<size_t>(TypedAhead::Room)) << rule.name << ": " << received;
        EXPECT_NE(received.find(" z"), std::string::npos) << rule.name << ": Z did not type plainly";
        EXPECT_EQ(received.find(" f"), std::string::npos) << rule.name << ": a trigger typed its letter";
        EXPECT_EQ(ModifiersLeftDown(), "") << rule.name;
    }
}

// Keys whose effect sending them again would not keep: each takes effect once, and where it cannot
// keep its place, what moves is said by the row.
TEST(TypeAhead, KeysThatCannotSimplyBeSentAgainTakeEffectOnce) {
    struct Case {
        const char* behaviour;
        const char* typed;
        const char* received;
        bool capsOn;  // Caps Lock at the end, for the thread and in the input stream
    };
    const Case cases[] = {
        {"unicode-character-typed-ahead-keeps-its-character-and-place", "C-a u:e9 x", "HOME u:e9 x", false},
        // The tap that comes first puts back the system's lock state, which the sent-again press
        // toggles a second time.
        {"caps-lock-typed-ahead-toggles-once-in-its-place", "C-a x CAPS y", "CAPS HOME x CAPS Y", true},
        {"caps-lock-pressed-twice-ahead-needs-no-tap", "C-a CAPS x CAPS y", "HOME CAPS X CAPS y", false},
        // An IME's keys stay queued, in their place; the binding follows them, and with it any key
        // that was taken before them.
        {"ime-key-right-behind-a-trigger-stays-in-place", "C-a ime:k x", "ime x HOME", false},
        {"keys-before-an-ime-key-follow-the-binding-behind-it", "C-a x ime:k y", "ime y HOME x", false},
    };
    for (const SystemRule& rule : Rules) {
        for (const Case& c : cases) {
            StartProgram({Editing}, rule);
            Type(c.typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), c.received) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(sim::IsToggled(VK_CAPITAL), c.capsOn) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(sim::IsToggledInInput(VK_CAPITAL), c.capsOn) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(sim::QueuedKeys() + sim::PostedMessages(), 0u) << c.behaviour << " (" << rule.name << ")";
            EXPECT_EQ(ModifiersLeftDown(), "") << c.behaviour << " (" << rule.name << ")";
        }
    }
}

// The user switches to another program while the keys are taken: SendInput would type the kept
// keys into that program (or lose them to UIPI while answering success). They are posted to their
// own window instead, and the binding's keys are not sent at all.
TEST(TypeAhead, KeptKeysReachTheirWindowWhenTheForegroundMoves) {
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        const HWND elsewhere = sim::AddWindow("Other", nullptr, 7, 77);
        Type("C-a x y");
        sim::MoveForegroundOnEmptyLook(elsewhere);
        EXPECT_EQ(Received(sim::ProgramTakesKeys()), "x y") << rule.name;
        EXPECT_KEYSTROKES(sim::KeyEvents(), "") << rule.name;
    }
}

// Another thread of the process holds the room for typed-ahead keys: nothing is taken, and the
// binding's keys go in behind the queue; no key is lost and no modifier stays down.
TEST(TypeAhead, ARoomHeldByAnotherThreadSendsTheBindingBehindTheQueue) {
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        FiringRoom* held = ClaimFiringRoom();
        ASSERT_NE(held, nullptr);
        Type("C-a x +Ctrl e -Ctrl y");
        EXPECT_EQ(Received(sim::ProgramTakesKeys()), "x y HOME END") << rule.name;
        EXPECT_EQ(ModifiersLeftDown(), "") << rule.name;
        ReleaseFiringRoom();
    }
}

// Taking the keys asks for input only: a message that another thread sent to the program while the
// hook runs is delivered by the program's own loop afterwards, never inside the hook, where it
// would run the program's window procedure in the middle of a key.
bool DeliveredInsideTheHook = false;
int Deliveries = 0;
void ProgramWindowProcedure() {
    ++Deliveries;
    DeliveredInsideTheHook |= TakingOnThisThread() || sim::KeyEvents().empty();
}
void SendAMessageAtTheFirstLook() {
    if (sim::LastCall().rfind("PeekMessageA(", 0) != 0) return;
    sim::SendMessageFromOtherThread(ProgramWindowProcedure);
    sim::WatchCalls(nullptr);
    sim::StopCallLog();
}

TEST(TypeAhead, TakingRunsNoWindowProcedureOfTheProgram) {
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        DeliveredInsideTheHook = false;
        Deliveries = 0;
        Type("C-a x y");
        sim::StartCallLog();
        sim::WatchCalls(SendAMessageAtTheFirstLook);
        EXPECT_EQ(Received(sim::ProgramTakesKeys()), "HOME x y") << rule.name;
        sim::WatchCalls(nullptr);
        EXPECT_EQ(Deliveries, 1) << rule.name;
        EXPECT_FALSE(DeliveredInsideTheHook) << rule.name;
    }
}

// Where a pending sent message keeps every look for input empty (Wine 8), the taking lets the sent
// messages through once it sees keys queued that no look returns: their window procedure runs
// inside the hook, but every key still comes out in its place.
TEST(TypeAhead, ASentMessageThatHoldsBackInputIsLetThrough) {
    for (const SystemRule& rule : Rules) {
        StartProgram({Editing}, rule);
        sim::SetSentMessageRule(sim::SentMessageRule::SentMessagesBlockInput);
        Deliveries = 0;
        Type("C-a x y C-e z");
        sim::StartCallLog();
        sim::WatchCalls(SendAMessageAtTheFirstLook);
        EXPECT_EQ(Received(sim::ProgramTakesKeys()), "HOME x y END z") << rule.name;
        sim::WatchCalls(nullptr);
        EXPECT_EQ(Deliveries, 1) << rule.name;
        EXPECT_EQ(ModifiersLeftDown(), "") << rule.name;
    }
}

}  // namespace
